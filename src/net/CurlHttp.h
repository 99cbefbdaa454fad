#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace kfm {

// One HTTP(S) request on a CurlEasy handle, with what the store's API needs: a POST body (JSON or a
// form), extra headers, a reply read whole or streamed to a sink, and the reply's headers.
struct HttpCall
{
    QByteArray url;
    bool post = true;
    QByteArray body;             // POSTed as it is
    QList<QByteArray> headers{}; // "Name: value"; "Name:" removes one curl would add
    bool followRedirects = false;
    // When set, the body of a 2xx reply goes here instead of into HttpReply::body, as it arrives; false
    // ends the transfer (the sink could not keep the bytes).
    std::function<bool(QByteArrayView)> sink{};
    std::function<bool()> cancelled{};
    QString caFile{};
    int connectSeconds = 30;
    int stallSeconds = 60;
};

struct HttpReply
{
    // Empty when an answer came, whatever its status; else why none came, as a plain sentence.
    QString error;
    bool sinkRefused = false; // the transfer ended because the sink said no
    long status = 0;
    QByteArray body;                       // everything except a streamed 2xx body
    QHash<QByteArray, QByteArray> headers; // names in lower case; of the last answer (after redirects)

    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

class CurlEasy;

// On a handle of its own, closed when the call ends.
HttpReply PerformHttp(const HttpCall& call);
// On `curl`, whose open connection the next call to the same server reuses: a listing and a sync's
// downloads go over one connection instead of one each.
HttpReply PerformHttp(CurlEasy& curl, const HttpCall& call);

// name=value&... with both percent-encoded, for application/x-www-form-urlencoded.
QByteArray FormEncode(const QList<std::pair<QByteArray, QByteArray>>& fields);

// A server's error code ("invalid_grant", "path/not_found") as a short plain word: whatever else an
// answer carries stays out of the texts shown.
QString PlainWord(const QString& text);

} // namespace kfm
