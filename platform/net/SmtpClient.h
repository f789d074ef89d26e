#pragma once

#include "CancelFlag.h"
#include "MailMessage.h"
#include "NetError.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>

// Sending mail over SMTP, always encrypted: TLS from the first byte
// (smtps, port 465 and the hosts set up so) or STARTTLS, which is required
// before anything else is said, so a password never crosses in plain text.
// The server's certificate is always verified.
struct SmtpServer
{
    enum class Security { ImplicitTls, StartTls };

    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString user; // empty: no AUTH
    QString password;
    // PEM file of the certificate authorities to trust; empty for the
    // system's. (libcurl here does not read SSL_CERT_FILE.)
    QString caFile;
    std::chrono::milliseconds connectTimeout{10000}; // includes greeting, TLS and AUTH
    std::chrono::milliseconds messageTimeout{60000}; // each message, connection included
};

struct RecipientResult
{
    MailAddress recipient;
    NetError error;
    bool sent() const { return error.ok(); }
};

// Sends `message` to each recipient in turn, one message per recipient (no
// one sees the others' addresses), over one connection kept open between
// them. Blocking: run it off the GUI thread. `onResult` (optional) is called
// on the calling thread after each recipient, with its index, for progress.
//
// Every recipient gets a result: a refused recipient does not stop the
// others; a failure of the connection, the TLS or the login stops the run,
// and every recipient not yet sent gets that failure as its result; a
// raised CancelFlag gives the rest Kind::Cancelled. A message counts as sent
// only once the server accepted it after DATA.
QList<RecipientResult>
sendMailToEach(const SmtpServer &server, const MailMessage &message, const QList<MailAddress> &recipients,
               const CancelFlag *cancel = nullptr,
               const std::function<void(qsizetype index, const RecipientResult &)> &onResult = {});
