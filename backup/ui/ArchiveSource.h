// The controls of a restore or verify tab that name the archive to read, and
// how they set up an engine to read it. The wizard's archive listing and the
// status window's runs read an archive the same way.
#pragma once

#include "tessarnpro.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

struct TArchiveSourceControls
{
    QLineEdit *SetEdit;      // path of the first volume (".001")
    QPushButton *SetButton;  // opens the path picker for SetEdit
    QLineEdit *PasswordEdit; // encryption key; empty: not encrypted
    QCheckBox *TapeCheck;
    QCheckBox *FtpCheck;
    QLineEdit *HostEdit;
    QLineEdit *PortEdit;
    QLineEdit *UserEdit;
    QLineEdit *FtpPasswordEdit;
};

// Archive folder and base name, key, medium and FTP connection.
void ApplyArchiveSource(TTessarnPro &engine, const TArchiveSourceControls &source);

// Fills the connection from its four fields; a port that is no integer is 21.
void ApplyFtpConnection(TFTPConnection &connection, const QLineEdit *host, const QLineEdit *port,
                        const QLineEdit *user, const QLineEdit *password);
