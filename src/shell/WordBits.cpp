#include "WordBits.h"

namespace kfm {

QStringList SplitColonFields(const QString& s)
{
    QStringList fields(4);
    qsizetype field = 0;
    for (const QChar c : s) {
        if (c == u':' && field < 3)
            ++field;
        else
            fields[field].append(c);
    }
    return fields;
}

} // namespace kfm
