#include "OAuthLoopback.h"

#include "CurlHttp.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <vector>

namespace kfm {

namespace {

const char* const PortBusy = "The sign-in's return address 127.0.0.1:%1 cannot be opened (%2).";
const char* const Refused = "The sign-in was not completed in the browser (%1).";
const char* const ForeignAnswer = "The browser returned an answer that does not belong to this sign-in.";
const char* const TimedOut = "The sign-in in the browser did not finish in time.";
const char* const Cancelled = "Cancelled.";

// A browser opens spare connections it may never use; none of them may hold up the real one.
constexpr int SocketSeconds = 10;
// A request that reaches this size without its blank line is dropped without a reply.
constexpr qsizetype MaxRequest = 16 * 1024;

QByteArray Page(const char* text)
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>KelvorFirmwareManager</title>"
                      "</head><body><p>") +
           text + "</p></body></html>";
}

struct Pending
{
    std::unique_ptr<QTcpSocket> socket;
    QByteArray request;
    // Starts counting when the entry is built, that is, when the connection is taken from the
    // server.
    QDeadlineTimer deadline{SocketSeconds * 1000};
};

void Reply(QTcpSocket& socket, const QByteArray& status, const QByteArray& html)
{
    socket.write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(html.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + html);
    // Blocks up to 2 s for the write and 1 s for the close, so one slow browser can hold up the
    // whole loop for about 3 s.
    socket.waitForBytesWritten(2000);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
}

// The answer in a request's target ("/?code=...&state=..."); false when it carries none (a favicon).
bool ParseAnswer(const QByteArray& request, OAuthLoopback::Answer& answer)
{
    // Only the request line counts: "GET /?code=a&state=b HTTP/1.1" gives words[1] =
    // "/?code=a&state=b".
    const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
    if (words.size() < 2 || words[0] != "GET")
        return false;
    // A fixed origin lets QUrl split the target into path and query; "/favicon.ico" has another
    // path and is turned away.
    const QUrl target(QString::fromLatin1("http://127.0.0.1") + QString::fromLatin1(words[1]));
    if (target.path() != QLatin1String("/"))
        return false;
    const QUrlQuery query(target);
    const auto value = [&query](const char* name) {
        return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    answer = {value("code"), value("state"), value("error")};
    // True when a code or an error came; the state may still be empty and is compared by wait.
    return !answer.code.isEmpty() || !answer.error.isEmpty();
}

} // namespace

QString OAuthLoopback::listen(int port)
{
    // The IPv4 loopback only, so no other machine can reach the listener.
    if (m_server.listen(QHostAddress::LocalHost, quint16(port)))
        return {};
    return QString(PortBusy).arg(port).arg(m_server.errorString());
}

QString OAuthLoopback::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

QString OAuthLoopback::wait(const QString& expectedState, Answer& answer, QDeadlineTimer deadline,
                            const std::function<bool()>& cancelled)
{
    std::vector<Pending> pending;
    bool foreignAnswer = false;
    while (true) {
        if (cancelled && cancelled())
            return Cancelled;
        // Stray answers seen before the deadline change the message, so the user learns another
        // request came.
        if (deadline.hasExpired())
            return foreignAnswer ? ForeignAnswer : TimedOut;
        // Blocks 200 ms while idle, but only 20 ms while connections are open, so those are read
        // often.
        m_server.waitForNewConnection(pending.empty() ? 200 : 20);
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            pending.push_back({std::unique_ptr<QTcpSocket>(socket), {}});
        for (auto it = pending.begin(); it != pending.end();) {
            QTcpSocket& socket = *it->socket;
            // A single connection may block 100 ms; with several, each gets 10 ms so none stalls
            // the rest.
            socket.waitForReadyRead(pending.size() == 1 ? 100 : 10);
            it->request += socket.readAll();
            const bool complete = it->request.contains("\r\n\r\n");
            if (!complete && it->request.size() < MaxRequest && !it->deadline.hasExpired() &&
                socket.state() == QAbstractSocket::ConnectedState) {
                ++it;
                continue;
            }
            Answer candidate;
            if (!complete) {
                // too long, too slow or gone: no answer
            } else if (!ParseAnswer(it->request, candidate)) {
                Reply(socket, "404 Not Found", Page(""));
            } else if (candidate.state != expectedState) {
                // Any page in any browser on this PC can send here: a stray request must not end the
                // wait for the real return.
                Reply(socket, "400 Bad Request",
                      Page("This answer does not belong to the sign-in of "
                           "KelvorFirmwareManager. You may close this tab."));
                foreignAnswer = true;
            } else if (!candidate.error.isEmpty()) {
                answer = candidate;
                Reply(socket, "200 OK", Page("The sign-in was not completed. You may close this tab."));
                return QString(Refused).arg(PlainWord(answer.error));
            } else {
                answer = candidate;
                Reply(socket, "200 OK",
                      Page("The sign-in is finished. You may close this tab and return to "
                           "KelvorFirmwareManager."));
                return {};
            }
            // On every return the vector is destroyed, and the sockets still pending with it.
            it = pending.erase(it);
        }
    }
}

} // namespace kfm
