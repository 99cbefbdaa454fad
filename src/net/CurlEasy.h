#pragma once

#include "shell/WithoutSecrets.h"

#include <QString>
#include <QStringList>

#include <array>
#include <curl/curl.h>
#include <functional>

namespace kfm {

// One libcurl easy handle with what every transfer of this program shares: TLS verification of peer
// and host, no signals (it runs on worker threads), timeouts, a cancel hook and curl's error text.
// The SMTP, FTP and HTTPS clients each set their protocol's options on top and call perform().
class CurlEasy final
{
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* handle() const { return m_handle; }
    bool valid() const { return m_handle != nullptr; }

    template <typename T> CURLcode set(CURLoption option, T value) { return curl_easy_setopt(m_handle, option, value); }

    // Seconds allowed for the connection to be made, and for a server that sends or takes nothing.
    void setTimeouts(int connectSeconds, int stallSeconds);
    // Trusts the certificates in `path` too, beside the system's store. Empty text when done, else why
    // not as a plain sentence.
    QString addCaFile(const QString& path);
    // Polled about once a second while the transfer runs; true ends it as cancelled.
    void setCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Back to the options every transfer starts with, keeping what curl keeps across a reset: the open
    // connections for the next request to the same server, and its TLS sessions.
    void reset();

    CURLcode perform();
    // What went wrong, as a plain sentence built from the code and curl's own detail; empty for CURLE_OK.
    QString errorText(CURLcode code) const;

    static const char* const CancelledText;

private:
    // curl's detail of the last failure, without the trailing full stop and line end.
    QString errorDetail(CURLcode code) const;
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    QByteArray systemCaBundle() const;
    void setDefaults();

    CURL* m_handle = nullptr;
    // The last CA file's bundle, so a handle that makes many requests reads the files once.
    QString m_caPath;
    QByteArray m_caPem;
    std::function<bool()> m_cancelled;
    std::array<char, CURL_ERROR_SIZE> m_error{};
};

} // namespace kfm
