/*
 * Drives one libcurl easy handle with cancellation, timeouts and a record of the last protocol
 * command and server reply, and maps libcurl's result codes to a NetError with a Portuguese
 * message. The constructor installs the progress and debug hooks and passes this object as their
 * data. perform resets the per-transfer state and runs the transfer. While it runs, onDebug fills
 * in the last command and reply. detail and failure read them afterwards. If the handle could not
 * be created, the failure is stored and perform returns it.
 */
#include "CurlTransfer.h"

#include <cctype>
#include <mutex>

namespace {

// libcurl's global set-up must happen once, before any handle, and is not
// safe to race with other threads doing the same.
void initialiseCurlOnce()
{
    // call_once runs the global set-up once even when several threads build transfers at the same
    // time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isCommandWord(const QByteArray &word)
{
    // Only these words replace the remembered command; QUIT is handled on its own.
    static const QByteArray known[] = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT",
                                       "DATA", "RSET", "NOOP",     "GET",  "HEAD"};
    for (const QByteArray &candidate : known)
        if (word == candidate)
            return true;
    return false;
}

} // namespace

CurlTransfer::CurlTransfer(const CancelFlag *cancel)
    : m_cancel(cancel)
{
    initialiseCurlOnce();
    m_curl = curl_easy_init();
    if (!m_curl) {
        // Kept so that perform reports the failure instead of using a null handle.
        m_setupError = CURLE_FAILED_INIT;
        return;
    }
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, m_errorBuffer);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    set(CURLOPT_XFERINFODATA, this);
    // The debug hook is how the last command and reply are seen; with it
    // set, verbose output goes there and not to stderr.
    set(CURLOPT_DEBUGFUNCTION, &CurlTransfer::onDebug);
    set(CURLOPT_DEBUGDATA, this);
    set(CURLOPT_VERBOSE, 1L);
    // Proxy variables of the environment are not for these programs.
    set(CURLOPT_PROXY, "");
}

CurlTransfer::~CurlTransfer()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

// A zero or negative duration becomes 1 ms, since zero would remove the limit.
void CurlTransfer::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total)
{
    // Zero would mean "no limit" to libcurl; a transfer here always has one.
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long>(1, connect.count())));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long>(1, total.count())));
}

CURLcode CurlTransfer::perform()
{
    if (m_setupError != CURLE_OK)
        return m_setupError;
    // Emptied so that detail can tell whether this transfer wrote its own error text.
    m_errorBuffer[0] = '\0';
    m_lastCommand.clear();
    m_lastReply.clear();
    // Cleared so that a QUIT from an earlier transfer does not keep hiding this transfer's
    // replies.
    m_closing = false;
    // A flag raised before the start ends the transfer with the same code a callback abort gives,
    // so failure reports it as Cancelled.
    if (m_cancel && m_cancel->isCancelled())
        return CURLE_ABORTED_BY_CALLBACK;
    return curl_easy_perform(m_curl);
}

long CurlTransfer::responseCode() const
{
    // Stays 0 when there is no handle or no response was received.
    long code = 0;
    if (m_curl)
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

int CurlTransfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const CancelFlag *cancel = static_cast<CurlTransfer *>(self)->m_cancel;
    // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return cancel && cancel->isCancelled() ? 1 : 0;
}

int CurlTransfer::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    auto *transfer = static_cast<CurlTransfer *>(self);
    // trimmed drops the trailing CRLF of each protocol line.
    const QByteArray text = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
    if (type == CURLINFO_HEADER_OUT) {
        // The first word is taken up to the first space and upper-cased: "mail FROM:<x>" gives
        // MAIL, and "GET /a HTTP/1.1" gives GET.
        const qsizetype blank = text.indexOf(' ');
        const QByteArray word = (blank < 0 ? text : text.left(blank)).toUpper();
        // A connection closed after a failure says QUIT and hears "221":
        // that must not hide the command and reply the failure was about.
        if (word == "QUIT") {
            transfer->m_closing = true;
        } else if (isCommandWord(word)) {
            transfer->m_closing = false;
            transfer->m_lastCommand = word;
        }
        return 0;
    }
    // SMTP reply lines and the HTTP status line; other HTTP headers
    // (cookies) are not kept. A multi-line reply arrives line by line; its
    // last line is the one kept.
    const bool replyLine =
        text.startsWith("HTTP/") || (!text.isEmpty() && std::isdigit(static_cast<unsigned char>(text[0])));
    // Each reply line overwrites the previous one, cut to 200 bytes. Replies that arrive after
    // QUIT are ignored.
    if (type == CURLINFO_HEADER_IN && replyLine && !transfer->m_closing)
        transfer->m_lastReply = text.left(200);
    return 0;
}

int CurlTransfer::lastReplyCode() const
{
    // The first three characters are read as a number: "550 5.7.1 ..." gives 550. A reply that
    // does not start with digits gives 0.
    return m_lastReply.left(3).toInt();
}

QString CurlTransfer::detail(CURLcode code) const
{
    // libcurl's own error text for this transfer is preferred; otherwise the generic text for the
    // code is used.
    QString text = QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(code));
    if (!m_lastReply.isEmpty())
        text += QStringLiteral(" (última resposta do servidor: %1)").arg(QString::fromLatin1(m_lastReply));
    return text;
}

NetError CurlTransfer::failure(CURLcode code, const QString &peer) const
{
    using Kind = NetError::Kind;
    NetError error;
    error.detail = detail(code);
    switch (code) {
    case CURLE_OK:
        // Success yields an empty NetError; the computed detail is discarded.
        return {};
    case CURLE_ABORTED_BY_CALLBACK:
        error.kind = Kind::Cancelled;
        error.message = QStringLiteral("Operação cancelada pelo usuário.");
        break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        error.kind = Kind::InvalidRequest;
        error.message = QStringLiteral("Endereço do servidor inválido.");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        error.kind = Kind::HostNotFound;
        error.message = QStringLiteral("Servidor %1 não encontrado.").arg(peer);
        break;
    case CURLE_COULDNT_CONNECT:
        error.kind = Kind::ConnectRefused;
        error.message =
            QStringLiteral("Não foi possível conectar ao servidor %1: conexão recusada.").arg(peer);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        error.kind = Kind::Timeout;
        error.message = QStringLiteral("O servidor %1 não respondeu a tempo.").arg(peer);
        break;
    // Verification and STARTTLS failures get their own messages; the remaining TLS codes below
    // share a general one.
    case CURLE_PEER_FAILED_VERIFICATION:
        error.kind = Kind::Tls;
        error.message = QStringLiteral("O certificado do servidor %1 não pôde ser verificado; "
                                       "a conexão foi recusada por segurança.")
                            .arg(peer);
        break;
    case CURLE_USE_SSL_FAILED:
        error.kind = Kind::Tls;
        error.message = QStringLiteral("O servidor %1 não oferece conexão segura (STARTTLS); "
                                       "nada foi enviado.")
                            .arg(peer);
        break;
    case CURLE_SSL_CACERT_BADFILE:
        error.kind = Kind::Tls;
        error.message = QStringLiteral("O arquivo de certificados confiáveis (CA) não pôde ser lido.");
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        error.kind = Kind::Tls;
        error.message =
            QStringLiteral("Falha ao estabelecer conexão segura (TLS) com o servidor %1.").arg(peer);
        break;
    case CURLE_LOGIN_DENIED:
        error.kind = Kind::AuthRefused;
        error.message = QStringLiteral("Usuário ou senha recusados pelo servidor %1.").arg(peer);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        error.kind = Kind::Other;
        error.message = QStringLiteral("A conexão com o servidor %1 foi interrompida.").arg(peer);
        break;
    // Any other code keeps libcurl's generic text in the message as well as in the detail.
    default:
        error.kind = Kind::Other;
        error.message = QStringLiteral("Falha de comunicação com o servidor %1: %2")
                            .arg(peer, QString::fromUtf8(curl_easy_strerror(code)));
        break;
    }
    return error;
}
