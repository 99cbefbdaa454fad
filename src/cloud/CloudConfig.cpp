/*
 * Builds a CloudConfig from the [Cloud] keys of a settings file, keeping the struct's built-in
 * defaults for every key left empty.
 */
#include "CloudConfig.h"

#include <QSettings>

namespace kfm {

CloudConfig CloudConfig::load(QSettings& ini)
{
    CloudConfig config;
    // Reads "Cloud/<key>" with surrounding whitespace trimmed; a missing or blank value yields the
    // fallback.
    const auto text = [&ini](const char* key, const QString& fallback) {
        const QString value = ini.value(QLatin1String("Cloud/") + QLatin1String(key)).toString().trimmed();
        return value.isEmpty() ? fallback : value;
    };
    config.appKey = text("AppKey", {});
    config.apiBase = text("ApiBase", config.apiBase);
    config.contentBase = text("ContentBase", config.contentBase);
    config.authorizeUrl = text("AuthorizeUrl", config.authorizeUrl);
    config.tokenUrl = text("TokenUrl", config.tokenUrl);
    bool ok = false;
    // Only a number from 1 to 65535 replaces the default; "0", "70000" or "abc" leave the default
    // port in place.
    const int port = text("RedirectPort", {}).toInt(&ok);
    if (ok && port > 0 && port < 65536)
        config.redirectPort = port;
    config.refreshToken = text("RefreshToken", {});
    config.caFile = text("CaFile", {});
    config.tokenFile = text("TokenFile", {});
    config.tokenEntry = text("TokenEntry", config.tokenEntry);
    return config;
}

} // namespace kfm
