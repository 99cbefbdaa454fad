#include "WithoutSecrets.h"

#include <QRegularExpression>

#include <algorithm>

namespace kfm {

namespace {

constexpr auto Blank = "***";

// A name stands alone when neither neighbour continues a word, a path or an address; a full stop
// after it ends a sentence only when nothing but space follows.
QRegularExpression StandingAlone(const QString& account)
{
    return QRegularExpression(QStringLiteral(R"((?<![\w.@/\\+~-]))") + QRegularExpression::escape(account) +
                                  QStringLiteral(R"((?![\w@/\\+~-])(?!\.\S))"),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString WithoutSecrets(QString text, QStringList secrets, const QStringList& accounts)
{
    secrets.removeAll(QString());
    // Longest first, so a secret inside another cannot leave the rest of the longer one behind.
    std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : std::as_const(secrets))
        text.replace(secret, QLatin1String(Blank), Qt::CaseInsensitive);
    for (const QString& account : accounts)
        if (!account.isEmpty())
            text.replace(StandingAlone(account), QLatin1String(Blank));
    return text;
}

} // namespace kfm
