/*
 * Performs one blocking HTTP(S) GET through a CurlTransfer. httpGet checks the URL and every extra
 * header before anything is sent, and streams the body into the reply through appendBody under a
 * size cap. It then sorts the outcome in a fixed order: body over the cap, transfer failure,
 * status outside 2xx. The charset taken from Content-Type is kept in the reply so HttpReply::text
 * can decode the body later.
 */
#include "HttpClient.h"

#include "CurlTransfer.h"

#include <QStringDecoder>

namespace {

// State shared with appendBody through CURLOPT_WRITEDATA; `overflowed` tells httpGet that the
// write error came from the cap and not from the network.
struct BodySink
{
    QByteArray *body;
    qint64 limit;
    bool overflowed = false;
};

// Example: limit 100, body already 90, a chunk of 20 gives 110 > 100, so nothing is appended and
// the transfer stops; a chunk that lands exactly on the limit is still kept.
size_t appendBody(char *data, size_t size, size_t count, void *userData)
{
    auto *sink = static_cast<BodySink *>(userData);
    const size_t total = size * count;
    const auto bytes = static_cast<qsizetype>(total);
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0; // makes libcurl stop with a write error
    }
    sink->body->append(data, bytes);
    return total;
}

// `charset=` of a Content-Type value, unquoted, lower case.
QByteArray charsetOf(const char *contentType)
{
    if (!contentType)
        return {};
    // Parameters follow the first ';', so parts[0], the media type, is skipped. Example:
    // text/html; Charset="UTF-8" gives the parameter Charset="UTF-8", which matches in lower case,
    // loses its quotes and returns utf-8.
    const QList<QByteArray> parts = QByteArray(contentType).split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            // 8 is the length of "charset=".
            QByteArray value = parameter.mid(8).trimmed();
            // A lone '"' both starts and ends the value; the size check leaves it as it is.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value.toLower();
        }
    }
    return {};
}

// Any byte at or above 0x7f in the name is refused by one test or the other, whatever the
// signedness of char; CR, LF or NUL in the value would end the header line or start another.
bool isHeaderSafe(const QPair<QByteArray, QByteArray> &header)
{
    const QByteArray &name = header.first;
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (c <= ' ' || c == ':' || c >= 0x7f)
            return false;
    for (const char c : header.second)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

NetError invalidRequest(const QString &message)
{
    return {NetError::Kind::InvalidRequest, message, {}};
}

QString peerOf(const QUrl &url)
{
    // Without a port in the URL, https gives host:443 and http host:80.
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1:%2").arg(url.host()).arg(port);
}

} // namespace

std::optional<QString> HttpReply::text(const QByteArray &fallbackCharset) const
{
    // A declared charset always wins over the fallback.
    const QByteArray name = charset.isEmpty() ? fallbackCharset : charset;
    QStringDecoder decoder(name.constData());
    // An unknown charset name, or bytes invalid in it, gives no text at all rather than a partial
    // one.
    if (!decoder.isValid())
        return std::nullopt;
    QString result = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

HttpReply httpGet(const HttpRequest &request, const CancelFlag *cancel)
{
    HttpReply reply;
    const QString scheme = request.url.scheme();
    if (!request.url.isValid() || request.url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // The URL may carry a token in its query: it is not repeated here.
        reply.error = invalidRequest(QStringLiteral("Endereço da requisição HTTP inválido."));
        return reply;
    }

    CurlTransfer transfer(cancel);
    const QByteArray url = request.url.toEncoded();
    transfer.set(CURLOPT_URL, url.constData());
    // Keeps the transfer to http and https whatever the URL string holds.
    transfer.set(CURLOPT_PROTOCOLS_STR, "http,https");
    transfer.set(CURLOPT_HTTPGET, 1L);
    transfer.setTimeouts(request.connectTimeout, request.totalTimeout);

    // The list must outlive perform(); it is freed on the rejection path and right after
    // perform().
    curl_slist *headers = nullptr;
    for (const auto &header : request.headers) {
        if (!isHeaderSafe(header)) {
            curl_slist_free_all(headers);
            reply.error = invalidRequest(
                QStringLiteral("Cabeçalho HTTP inválido: %1").arg(QString::fromLatin1(header.first)));
            return reply;
        }
        // Sent as "name: value", replacing libcurl's own header of the same name.
        headers = curl_slist_append(headers, header.first + ": " + header.second);
    }
    transfer.set(CURLOPT_HTTPHEADER, headers);

    // The sink lives on the stack until perform() returns; the body goes straight into the reply.
    BodySink sink{&reply.body, request.maxBodyBytes};
    transfer.set(CURLOPT_WRITEFUNCTION, &appendBody);
    transfer.set(CURLOPT_WRITEDATA, &sink);

    const CURLcode code = transfer.perform();
    curl_slist_free_all(headers);

    // Read even after a failure, so status is 0 when no reply arrived.
    reply.status = static_cast<int>(transfer.responseCode());
    const QString peer = peerOf(request.url);
    // The aborted write also makes perform() fail, so this test comes first to report TooLarge
    // rather than the transfer error.
    if (sink.overflowed) {
        reply.error = {NetError::Kind::TooLarge,
                       QStringLiteral("A resposta do servidor %1 passou de %2 bytes.")
                           .arg(peer)
                           .arg(request.maxBodyBytes),
                       transfer.detail(code)};
        return reply;
    }
    if (code != CURLE_OK) {
        reply.error = transfer.failure(code, peer);
        return reply;
    }
    // The string belongs to the handle; charsetOf copies it while the transfer is still alive.
    char *contentType = nullptr;
    curl_easy_getinfo(transfer.handle(), CURLINFO_CONTENT_TYPE, &contentType);
    reply.charset = charsetOf(contentType);
    // A status outside 2xx keeps body and charset and adds the server's last reply line as detail.
    if (reply.status < 200 || reply.status > 299) {
        reply.error = {
            NetError::Kind::HttpStatus,
            QStringLiteral("O servidor %1 respondeu com o status HTTP %2.").arg(peer).arg(reply.status),
            QString::fromLatin1(transfer.lastReply())};
    }
    return reply;
}
