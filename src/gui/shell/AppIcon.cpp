#include "AppIcon.h"

#include <QDir>

namespace kfm {

QIcon AppIcon()
{
    // PNGs rather than the SVG itself, so no image plugin beyond Qt's own is needed at run time.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(sizes.filePath(size + QStringLiteral("/kelvor-firmware-manager.png")));
    return icon;
}

} // namespace kfm
