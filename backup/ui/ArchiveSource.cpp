/*
 * Reads a restore or verify tab's controls into a TArchiveLocation, including the FTP connection
 * taken from its four fields.
 */
#include "ArchiveSource.h"

#include <QCheckBox>
#include <QLineEdit>

TFTPConnection ReadFtpConnection(const QLineEdit *host, const QLineEdit *port, const QLineEdit *user,
                                 const QLineEdit *password)
{
    bool isNumber = false;
    const int portNumber = port->text().toInt(&isNumber);
    TFTPConnection connection;
    connection.HostName = host->text().toStdString();
    // toInt sets isNumber false for empty or non-numeric text such as "ftp", which then gives 21,
    // while "2121" stays 2121.
    connection.Port = isNumber ? portNumber : 21;
    connection.UserName = user->text().toStdString();
    connection.Password = password->text().toStdString();
    return connection;
}

TArchiveLocation ReadArchiveLocation(const TArchiveSourceControls &source)
{
    TArchiveLocation location;
    location.SetPath = source.SetEdit->text().toStdString();
    location.Password = source.PasswordEdit->text().toStdString();
    location.Tape = source.TapeCheck->isChecked();
    location.Ftp = source.FtpCheck->isChecked();
    // The connection is read from its fields whether or not FtpCheck is ticked.
    location.Connection =
        ReadFtpConnection(source.HostEdit, source.PortEdit, source.UserEdit, source.FtpPasswordEdit);
    return location;
}
