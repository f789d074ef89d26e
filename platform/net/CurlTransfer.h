#pragma once

// One libcurl easy handle with what every transfer of this layer shares:
// no signals (transfers run on worker threads), an error buffer, a cancel
// check in the progress callback, and a record of the last command sent
// and the last reply line received (for error texts and logs). Internal to
// platform/net.

#include "CancelFlag.h"
#include "NetError.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

#include <chrono>

class CurlTransfer
{
public:
    explicit CurlTransfer(const CancelFlag *cancel);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *handle() const { return m_curl; }

    // A failed option is remembered and makes perform() fail with it.
    template<typename T> void set(CURLoption option, T value)
    {
        const CURLcode code = curl_easy_setopt(m_curl, option, value);
        if (code != CURLE_OK && m_setupError == CURLE_OK)
            m_setupError = code;
    }
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

    CURLcode perform();

    long responseCode() const;
    // The first word of the last command this transfer sent ("RCPT", "GET");
    // only known command words are kept, so a credential line never is.
    const QByteArray &lastCommand() const { return m_lastCommand; }
    const QByteArray &lastReply() const { return m_lastReply; }
    // The numeric code of the last reply line (SMTP), 0 when there was none.
    int lastReplyCode() const;

    // The error of a failed perform(), in the general terms every protocol
    // shares; `peer` names the server in the text ("host:port").
    NetError failure(CURLcode code, const QString &peer) const;
    // libcurl's text and the server's last reply, for NetError::detail.
    QString detail(CURLcode code) const;

private:
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self);

    CURL *m_curl = nullptr;
    const CancelFlag *m_cancel;
    CURLcode m_setupError = CURLE_OK;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray m_lastCommand;
    QByteArray m_lastReply;
    bool m_closing = false;
};
