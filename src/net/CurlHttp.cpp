#include "CurlHttp.h"

#include "CurlEasy.h"

#include <QUrl>

#include <memory>

namespace kfm {

namespace {

// API answers other than a streamed file are small JSON; a server that sends more is not the store.
constexpr qsizetype MaxBufferedBody = 32 * 1024 * 1024;

// curl's largest receive buffer; its default of 16 KiB makes a 200 MB file 12,800 writes and hash calls.
constexpr qsizetype StreamBufferSize = 512 * 1024;

const char* const NoCurl = "The request could not be prepared (libcurl did not start).";
const char* const TooLarge = "The server's answer was larger than expected.";

struct SlistFree
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

// What the callbacks fill while curl runs.
struct Receiving
{
    const HttpCall& call;
    HttpReply& reply;
    bool tooLarge = false;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* receiving = static_cast<Receiving*>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer begins (a redirect's target, or the real one after "100 Continue").
        receiving->reply.status = line.split(' ').value(1).toLong();
        receiving->reply.headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        receiving->reply.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* receiving = static_cast<Receiving*>(user);
    const size_t bytes = size * count;
    HttpReply& reply = receiving->reply;
    if (receiving->call.sink && reply.status >= 200 && reply.status < 300) {
        if (receiving->call.sink(QByteArrayView(data, qsizetype(bytes))))
            return bytes;
        reply.sinkRefused = true;
        return 0;
    }
    if (reply.body.size() + qsizetype(bytes) > MaxBufferedBody) {
        receiving->tooLarge = true;
        return 0;
    }
    reply.body.append(data, qsizetype(bytes));
    return bytes;
}

} // namespace

HttpReply PerformHttp(const HttpCall& call)
{
    CurlEasy curl;
    return PerformHttp(curl, call);
}

HttpReply PerformHttp(CurlEasy& curl, const HttpCall& call)
{
    HttpReply reply;
    if (!curl.valid()) {
        reply.error = NoCurl;
        return reply;
    }
    curl.reset(); // nothing of the last request's options may carry over into this one
    if (const QString error = curl.addCaFile(call.caFile); !error.isEmpty()) {
        reply.error = error;
        return reply;
    }
    curl.set(CURLOPT_URL, call.url.constData());
    // The addresses come from a deployment file: never let one reach file:// or another protocol.
    curl.set(CURLOPT_PROTOCOLS_STR, "http,https");
    curl.set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (call.post) {
        curl.set(CURLOPT_POST, 1L);
        curl.set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(call.body.size()));
        curl.set(CURLOPT_COPYPOSTFIELDS, call.body.constData());
    } else {
        curl.set(CURLOPT_HTTPGET, 1L);
    }
    Slist headers;
    for (const QByteArray& header : call.headers) {
        if (curl_slist* grown = curl_slist_append(headers.get(), header.constData())) {
            (void)headers.release();
            headers.reset(grown);
        }
    }
    curl.set(CURLOPT_HTTPHEADER, headers.get());
    if (call.followRedirects) {
        curl.set(CURLOPT_FOLLOWLOCATION, 1L);
        curl.set(CURLOPT_MAXREDIRS, 5L);
    }
    curl.setTimeouts(call.connectSeconds, call.stallSeconds);
    curl.setCancelled(call.cancelled);

    if (call.sink) // a file streams in: fewer, larger blocks for the sink to write and hash
        curl.set(CURLOPT_BUFFERSIZE, long(StreamBufferSize));

    Receiving receiving{call, reply};
    curl.set(CURLOPT_HEADERFUNCTION, &OnHeader);
    curl.set(CURLOPT_HEADERDATA, &receiving);
    curl.set(CURLOPT_WRITEFUNCTION, &OnBody);
    curl.set(CURLOPT_WRITEDATA, &receiving);

    const CURLcode code = curl.perform();
    if (receiving.tooLarge)
        reply.error = TooLarge;
    else if (code != CURLE_OK)
        reply.error = curl.errorText(code);
    return reply;
}

QByteArray FormEncode(const QList<std::pair<QByteArray, QByteArray>>& fields)
{
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form +=
            QUrl::toPercentEncoding(QString::fromUtf8(name)) + '=' + QUrl::toPercentEncoding(QString::fromUtf8(value));
    }
    return form;
}

QString PlainWord(const QString& text)
{
    QString word;
    for (const QChar c : text.left(80))
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == '_' || c == '.' || c == '/' || c == '-'))
            word += c;
    while (word.endsWith('/') || word.endsWith('.'))
        word.chop(1);
    return word;
}

} // namespace kfm
