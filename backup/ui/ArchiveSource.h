// The controls of a restore or verify tab that name the archive to read, and
// the archive location they describe. The wizard's archive listing and the
// status window's runs read an archive the same way (ApplyArchiveLocation).
#pragma once

#include "BackupJob.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

struct TArchiveSourceControls
{
    QLineEdit *SetEdit; // path of the first volume (".001")
    QPushButton *SetButton; // opens the path picker for SetEdit
    QLineEdit *PasswordEdit; // encryption key; empty: not encrypted
    QCheckBox *TapeCheck;
    QCheckBox *FtpCheck;
    QLineEdit *HostEdit;
    QLineEdit *PortEdit;
    QLineEdit *UserEdit;
    QLineEdit *FtpPasswordEdit;
};

// The archive the controls name: set path, key, medium and FTP connection.
TArchiveLocation ReadArchiveLocation(const TArchiveSourceControls &source);

// The connection in four fields; a port that is no integer is 21.
TFTPConnection ReadFtpConnection(const QLineEdit *host, const QLineEdit *port, const QLineEdit *user,
                                 const QLineEdit *password);
