#pragma once

#include <QString>
#include <QStringList>

namespace kfm {

// `text` with every non-empty secret (an account, a password) blanked out, whatever its case. Whatever
// leaves the network layer or the update client for a status line, a log or an error passes through
// here first.
QString WithoutSecrets(QString text, QStringList secrets);

} // namespace kfm
