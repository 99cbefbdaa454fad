#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace kfm::test {

// A port that nothing listens on: bound by the system, then let go.
inline int ClosedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace kfm::test
