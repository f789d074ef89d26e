#include "ArchiveSource.h"

#include "UiPaths.h"

#include <QCheckBox>
#include <QLineEdit>

void ApplyFtpConnection(TFTPConnection &connection, const QLineEdit *host, const QLineEdit *port,
                        const QLineEdit *user, const QLineEdit *password)
{
    bool isNumber = false;
    const int portNumber = port->text().toInt(&isNumber);
    connection.HostName = host->text().toStdString();
    connection.Port = isNumber ? portNumber : 21;
    connection.UserName = user->text().toStdString();
    connection.Password = password->text().toStdString();
}

void ApplyArchiveSource(TTessarnPro &engine, const TArchiveSourceControls &source)
{
    const QString set = source.SetEdit->text();
    engine.BackupDestination = FolderPart(set).toStdString();
    engine.ArchiveBaseName = NameWithoutExtension(set).toStdString();
    engine.EncryptData = !source.PasswordEdit->text().isEmpty();
    engine.EncryptKey = source.PasswordEdit->text().toStdString();
    engine.BackupToTape = source.TapeCheck->isChecked();
    engine.BackupToFTP = source.FtpCheck->isChecked();
    ApplyFtpConnection(engine.FTPConnection, source.HostEdit, source.PortEdit, source.UserEdit,
                       source.FtpPasswordEdit);
}
