#pragma once

#include "update/UpdateTransport.h"

namespace kfm {

// Fetches the update description and packages from the update server with libcurl: FTP in passive
// mode, over explicit TLS (AUTH TLS, protected data connections) as the server settings ask. Each
// server reply line goes to Events::status as it arrives; what the client sends never does, as it
// carries the login.
class CurlFtpUpdateTransport final : public UpdateTransport
{
public:
    // Status notices for settings that let the connection go unencrypted; sent before the login.
    static constexpr const char* NotEncryptedNotice =
        "Encryption not required by the settings, and the server offers none: the connection is not encrypted";
    static constexpr const char* EncryptionOffNotice =
        "Encryption turned off by the settings: the connection is not encrypted";

    Expected<> reachable(const UpdateServer& server) override;
    Expected<> fetch(const UpdateServer& server, const QString& fileName, const Sink& sink,
                     const Events& events) override;
};

} // namespace kfm
