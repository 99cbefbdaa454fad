#pragma once

#include <QString>
#include <QStringList>

namespace kfm {

// `text` with every non-empty secret (a password, a token) blanked out wherever it appears, whatever
// its case, and every account name blanked out where it stands as a name of its own ("Login incorrect
// for tech1"), never inside a word or a path ("tech1s", "/home/tech1/..."): an account is no secret,
// and a short one would otherwise maim every line. Whatever leaves the network layer or the update
// client for a status line, a log or an error passes through here first.
QString WithoutSecrets(QString text, QStringList secrets, const QStringList& accounts = {});

} // namespace kfm
