#include "CurlEasy.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <mutex>

#ifdef _WIN32
#include <windows.h>

#include <wincrypt.h>
#endif

namespace kfm {

const char* const CurlEasy::CancelledText = "Cancelled.";

namespace {

// The plain sentences for curl's outcomes; curl's own detail follows in brackets.
const char* SentenceFor(CURLcode code)
{
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return "The server address is not valid";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "The server's name could not be found";
    case CURLE_COULDNT_CONNECT:
        return "Could not connect to the server";
    case CURLE_OPERATION_TIMEDOUT:
        return "The server did not answer in time";
    case CURLE_LOGIN_DENIED:
        return "The server refused the account or the password";
    case CURLE_USE_SSL_FAILED:
        return "The server offers no encrypted connection, and the settings require one";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return "The server's certificate could not be verified";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return "The encrypted connection to the server could not be set up";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return "The connection to the server broke off";
    case CURLE_READ_ERROR:
        return "A file could not be read while sending";
    case CURLE_WRITE_ERROR:
        return "A received file could not be written";
    case CURLE_WEIRD_SERVER_REPLY:
        return "The server gave an answer that was not understood";
    case CURLE_REMOTE_ACCESS_DENIED:
        return "The server refused access";
    case CURLE_OUT_OF_MEMORY:
        return "Out of memory";
    default:
        return "The transfer failed";
    }
}

const char* const CaUnreadable = "The certificate file %1 cannot be read.";
const char* const CaNotUsable = "The certificate file %1 cannot be used.";

void GlobalInit()
{
    // curl_global_init is not thread-safe itself; the first transfer on any worker does it once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlEasy::CurlEasy()
{
    GlobalInit();
    m_handle = curl_easy_init();
    if (m_handle)
        setDefaults();
}

void CurlEasy::setDefaults()
{
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, m_error.data());
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    // schannel also asks whether a certificate was revoked. A revoked one is refused; a check that
    // cannot be made (no revocation list named, its server out of reach) does not fail the
    // connection, whose certificate is verified all the same.
    set(CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &CurlEasy::onProgress);
    set(CURLOPT_XFERINFODATA, this);
}

CurlEasy::~CurlEasy()
{
    if (!m_handle)
        return;
    // The cleanup may still talk to the server (QUIT); nothing may call back into objects gone by now.
    set(CURLOPT_NOPROGRESS, 1L);
    set(CURLOPT_VERBOSE, 0L);
    set(CURLOPT_DEBUGFUNCTION, nullptr);
    curl_easy_cleanup(m_handle);
}

void CurlEasy::reset()
{
    if (!m_handle)
        return;
    curl_easy_reset(m_handle);
    m_cancelled = {};
    setDefaults();
}

void CurlEasy::setTimeouts(int connectSeconds, int stallSeconds)
{
    set(CURLOPT_CONNECTTIMEOUT, long(std::max(1, connectSeconds)));
    const long stall = std::max(1, stallSeconds);
    // Below one byte a second for `stall` seconds while data flows, or no reply to a command that long.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, stall);
    set(CURLOPT_SERVER_RESPONSE_TIMEOUT, stall);
}

#ifdef _WIN32
namespace {

// The certificates of Windows' trusted root store, as PEM.
QByteArray WindowsRootCertificates()
{
    QByteArray pem;
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (!store)
        return pem;
    PCCERT_CONTEXT certificate = nullptr;
    while ((certificate = CertEnumCertificatesInStore(store, certificate))) {
        if (!(certificate->dwCertEncodingType & X509_ASN_ENCODING))
            continue;
        const QByteArray der(reinterpret_cast<const char*>(certificate->pbCertEncoded),
                             qsizetype(certificate->cbCertEncoded));
        const QByteArray base64 = der.toBase64();
        pem += "-----BEGIN CERTIFICATE-----\n";
        for (qsizetype at = 0; at < base64.size(); at += 64)
            pem += base64.mid(at, 64) + '\n';
        pem += "-----END CERTIFICATE-----\n";
    }
    CertCloseStore(store, 0);
    return pem;
}

} // namespace
#endif

QByteArray CurlEasy::systemCaBundle() const
{
#ifdef _WIN32
    // schannel trusts a CA blob's certificates alone, so the blob carries the system's roots too.
    return WindowsRootCertificates();
#else
    QStringList candidates;
#if LIBCURL_VERSION_NUM >= 0x075400 // CURLINFO_CAINFO came with 7.84
    char* builtIn = nullptr;
    if (curl_easy_getinfo(m_handle, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn)
        candidates << QFile::decodeName(builtIn);
#endif
    candidates << "/etc/ssl/certs/ca-certificates.crt"
               << "/etc/pki/tls/certs/ca-bundle.crt"
               << "/etc/ssl/cert.pem";
    for (const QString& path : std::as_const(candidates)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
#endif
}

QString CurlEasy::addCaFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    if (path != m_caPath || m_caPem.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString(CaUnreadable).arg(QDir::toNativeSeparators(path));
        // A CA blob replaces curl's default bundle instead of adding to it, so the blob carries both: the
        // system's bundle first, then the extra certificates.
        QByteArray pem = systemCaBundle();
        if (!pem.isEmpty() && !pem.endsWith('\n'))
            pem += '\n';
        pem += file.readAll();
        m_caPath = path;
        m_caPem = pem;
    }
    curl_blob blob{m_caPem.data(), size_t(m_caPem.size()), CURL_BLOB_COPY};
    if (set(CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
        return QString(CaNotUsable).arg(QDir::toNativeSeparators(path));
    return {};
}

CURLcode CurlEasy::perform()
{
    m_error[0] = '\0';
    if (!m_handle)
        return CURLE_FAILED_INIT;
    return curl_easy_perform(m_handle);
}

QString CurlEasy::errorDetail(CURLcode code) const
{
    QString detail = QString::fromUtf8(m_error.data()).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    while (detail.endsWith('.'))
        detail.chop(1);
    return detail;
}

QString CurlEasy::errorText(CURLcode code) const
{
    if (code == CURLE_OK)
        return {};
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return CancelledText;
    return QString("%1 (%2).").arg(SentenceFor(code), errorDetail(code));
}

int CurlEasy::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* easy = static_cast<const CurlEasy*>(self);
    return easy->m_cancelled && easy->m_cancelled() ? 1 : 0;
}

} // namespace kfm
