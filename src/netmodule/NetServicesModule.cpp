/*
 * Hands the program its network services built on libcurl. kfm_net_services returns one static
 * CurlNetServices. Its mailTransport and updateTransport make a new object on each call, and
 * cloudStore builds a DropboxStore with a token keychain for the given config. The C entry points
 * are exported only when KFM_NET_MODULE is defined.
 */
#include "app/NetServices.h"
#include "net/CloudTokenKeychain.h"
#include "net/DropboxStore.h"
#include "net/FtpUpdateTransport.h"
#include "net/SmtpTransport.h"

// Only the entry points leave the module; linked into the program they need no export.
#ifdef KFM_NET_MODULE
#define KFM_NET_MODULE_ENTRY extern "C" Q_DECL_EXPORT
#else
#define KFM_NET_MODULE_ENTRY extern "C"
#endif

namespace kfm {

namespace {

class CurlNetServices final : public NetServices
{
public:
    std::shared_ptr<MailTransport> mailTransport() const override { return std::make_shared<CurlSmtpTransport>(); }
    std::shared_ptr<UpdateTransport> updateTransport() const override
    {
        return std::make_shared<CurlFtpUpdateTransport>();
    }
    std::shared_ptr<const UpdatePackageTools> updatePackageTools() const override { return LinkedUpdatePackageTools(); }
    std::shared_ptr<CloudStore> cloudStore(const CloudConfig& config, BrowserOpener openBrowser) const override
    {
        return std::make_shared<DropboxStore>(config, std::make_shared<CloudTokenKeychainOrFile>(config),
                                              std::move(openBrowser));
    }
};

} // namespace

} // namespace kfm

KFM_NET_MODULE_ENTRY const char* kfm_net_module_version()
{
    // Built once on the first call, so the returned pointer stays valid until the program exits.
    static const QByteArray build = kfm::NetModuleBuild();
    return build.constData();
}

KFM_NET_MODULE_ENTRY const kfm::NetServices* kfm_net_services()
{
    // One instance, made on the first call; callers share its address.
    static const kfm::CurlNetServices services;
    return &services;
}
