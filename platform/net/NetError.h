#pragma once

#include <QString>

// What went wrong with a request or a message, in the words the user gets
// (Portuguese) and in the words a log keeps (libcurl's text and the
// server's own reply). A default-made NetError means success.
struct NetError
{
    enum class Kind {
        None,
        Cancelled, // the caller's CancelFlag was raised
        InvalidRequest, // bad URL, header or address: nothing was sent
        HostNotFound,
        ConnectRefused,
        Timeout, // connect or total time-out
        Tls, // handshake, certificate, or STARTTLS not offered
        AuthRefused, // user name or password refused
        SenderRefused, // MAIL FROM refused
        RecipientRefused, // RCPT TO refused
        MessageRefused, // the server refused the message after DATA
        HttpStatus, // a reply outside 2xx
        TooLarge, // a reply body past the request's limit
        Other, // anything else libcurl reports
    };

    Kind kind = Kind::None;
    QString message; // for the user, Portuguese
    QString detail; // for a log: libcurl's text and the server's last reply; never a secret

    bool ok() const { return kind == Kind::None; }
    // The kinds after which a further attempt on the same server is pointless.
    bool stopsSession() const;
};
