#pragma once

#include "cloud/CloudConfig.h"
#include "cloud/CloudStore.h"
#include "mail/MailTransport.h"
#include "shell/BuildInfo.h"
#include "update/UpdatePackageTools.h"
#include "update/UpdateTransport.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>

namespace kfm {

// What the network module makes: the libcurl transports, the cloud store with its token store and the
// update's package checks. On Linux the window program loads the module (libcurl, TLS, Kerberos,
// QtKeychain, libsodium, libarchive and the rest) only when a command first needs the network, so none of it is loaded,
// relocated or held in memory at start. Module and program come from one build: the program compares the module's
// version entry point with NetModuleBuild() before it asks for anything else.
class NetServices
{
public:
    using BrowserOpener = std::function<bool(const QUrl&)>;

    virtual std::shared_ptr<MailTransport> mailTransport() const = 0;
    virtual std::shared_ptr<UpdateTransport> updateTransport() const = 0;
    // The update's signature, hash and archive checks, on the libraries the module maps.
    virtual std::shared_ptr<const UpdatePackageTools> updatePackageTools() const = 0;
    // The store keeps its tokens in the system's secret store, or in the user's file where none runs.
    virtual std::shared_ptr<CloudStore> cloudStore(const CloudConfig& config, BrowserOpener openBrowser) const = 0;

protected:
    ~NetServices() = default;
};

// The module's two C entry points, by name for QLibrary::resolve.
inline constexpr const char* NetModuleVersionSymbol = "kfm_net_module_version";
inline constexpr const char* NetServicesSymbol = "kfm_net_services";
using NetModuleVersionFunction = const char* (*)();
using NetServicesFunction = const NetServices* (*)();

// The build a module must come from to be used: the program's version and build date.
inline QByteArray NetModuleBuild()
{
    return QByteArray(FileVersion) + ' ' + BuildComments;
}

} // namespace kfm

// The module's entry point, called directly where the module is linked into the program (Windows).
extern "C" const kfm::NetServices* kfm_net_services();
