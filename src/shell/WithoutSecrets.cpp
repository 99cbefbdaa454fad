#include "WithoutSecrets.h"

#include <algorithm>

namespace kfm {

QString WithoutSecrets(QString text, QStringList secrets)
{
    secrets.removeAll(QString());
    // Longest first, so a secret inside another cannot leave the rest of the longer one behind.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : std::as_const(secrets))
        text.replace(secret, QStringLiteral("***"), Qt::CaseInsensitive);
    return text;
}

} // namespace kfm
