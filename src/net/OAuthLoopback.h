#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace kfm {

// The address the browser returns to after the sign-in: a listener on 127.0.0.1 only, served
// blocking on the calling (worker) thread, that takes the authorisation answer from the first request
// carrying one and tells the browser it may close the tab.
class OAuthLoopback final
{
public:
    struct Answer
    {
        QString code;
        QString state;
        QString error; // the store's refusal ("access_denied"), empty when a code came
    };

    // Listens on `port` (0: one the system picks). Empty text when listening, else why not.
    QString listen(int port);
    int port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>/", as the authorisation request names it.
    QString redirectUri() const;

    // Waits for the browser's return. Empty text when an answer with a code and `expectedState` came,
    // else why not: the store's refusal, the time out (naming answers to another request that came
    // meanwhile), a cancel. Requests without an answer or with another state get an error page and
    // the wait goes on.
    QString wait(const QString& expectedState, Answer& answer, QDeadlineTimer deadline,
                 const std::function<bool()>& cancelled);

private:
    QTcpServer m_server;
};

} // namespace kfm
