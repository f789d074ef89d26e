#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A plain-text e-mail and how it goes on the wire (RFC 5322): names and
// subject as RFC 2047 encoded words when they are not plain ASCII, the body
// as UTF-8 in base64 with CRLF line ends, a Date: and a Message-ID:.

struct MailAddress
{
    QString name; // may be empty
    QString address; // user@domain

    // A bare ASCII address that cannot break the SMTP command or the header
    // it goes into (no blanks, controls, brackets, commas; one "@").
    bool isValid() const;
};

struct MailMessage
{
    MailAddress from;
    QString subject;
    QString body; // any line ends; sent with CRLF
};

namespace MailFormat {

// "=?UTF-8?B?...?=" words of at most 75 characters, separated by CRLF and a
// blank (a header fold); `text` as it is when plain printable ASCII.
QByteArray encodedWords(const QString &text);
// `Name <address>`, the name quoted or encoded as needed.
QByteArray mailbox(const MailAddress &mailbox);
// The whole message to `to`, ready for the DATA command.
QByteArray render(const MailMessage &message, const MailAddress &to, const QDateTime &date);

} // namespace MailFormat
