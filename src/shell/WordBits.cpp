#include "WordBits.h"

namespace kfm {

QStringList SplitColonFields(const QString& s)
{
    // The first three colons split; any later one belongs to the last field.
    QStringList fields(4);
    qsizetype start = 0;
    for (qsizetype field = 0; field < 3; ++field) {
        const qsizetype colon = s.indexOf(u':', start);
        if (colon < 0) {
            fields[field] = s.mid(start);
            return fields;
        }
        fields[field] = s.mid(start, colon - start);
        start = colon + 1;
    }
    fields[3] = s.mid(start);
    return fields;
}

} // namespace kfm
