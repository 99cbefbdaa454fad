#pragma once

#include "UpdateServer.h"
#include "shell/Expected.h"

#include <QString>

#include <functional>

namespace kfm {

// Reaches the update server. Implemented on libcurl (FTP, FTP over explicit TLS) in src/net; the update
// client drives it on a worker.
class UpdateTransport
{
public:
    struct Events
    {
        // The server's reply lines as they arrive and the transport's own notices (for example that
        // the connection is not encrypted); never the account or the password.
        std::function<void(const QString& line)> status;
        // Polled during a transfer; true ends it.
        std::function<bool()> cancelled;
    };
    // Takes the bytes of the file as they arrive; false ends the transfer.
    using Sink = std::function<bool(const char* data, qsizetype size)>;

    virtual ~UpdateTransport() = default;

    // Whether the server's host accepts a TCP connection on its port within the probe time, else why
    // not, as a plain sentence. Sends nothing over the connection.
    virtual Expected<> reachable(const UpdateServer& server) = 0;
    // Fetches `fileName` from the server's update folder into `sink`: done when the whole file came,
    // else why not, as a plain sentence that never holds the account or the password.
    virtual Expected<> fetch(const UpdateServer& server, const QString& fileName, const Sink& sink,
                             const Events& events) = 0;
};

} // namespace kfm
