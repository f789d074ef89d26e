#pragma once

#include "CancelFlag.h"
#include "NetError.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// One HTTP(S) GET, blocking: call it off the GUI thread (QtConcurrent::run)
// and hand it a CancelFlag the window can raise. Thread-safe: every call has
// its own connection. No proxy, no redirects followed, cookies not kept.
struct HttpRequest
{
    QUrl url; // http or https only; sent as QUrl::toEncoded() gives it
    // Extra request headers, e.g. {"User-Agent", "..."}, {"Accept", "..."};
    // they replace libcurl's own of the same name.
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    qint64 maxBodyBytes = 16 * 1024 * 1024;
};

struct HttpReply
{
    NetError error; // HttpStatus for any status outside 200-299
    int status = 0; // 0 when no reply arrived
    QByteArray body; // as received, also for an error status
    QByteArray charset; // from Content-Type, lower case; empty when none was declared

    bool ok() const { return error.ok(); }
    // The body decoded from its declared charset, or from `fallbackCharset`
    // when none was declared. Empty when Qt does not know the charset or the
    // bytes are not valid in it.
    std::optional<QString> text(const QByteArray &fallbackCharset = "iso-8859-1") const;
};

HttpReply httpGet(const HttpRequest &request, const CancelFlag *cancel = nullptr);
