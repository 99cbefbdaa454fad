#include "AppIcon.h"

#include <QDir>
#include <QImageReader>

namespace kfm {

namespace {

const QString IconFolder = QStringLiteral(":/icons");
const QString IconFile = QStringLiteral("/kelvor-firmware-manager.png");

// PNGs rather than the SVG itself, so no image plugin beyond Qt's own is needed at run time. Each is read
// as PNG outright: a reader left to find the format asks every installed image plugin first, loading
// them all (and libjpeg) at start for nothing.
QPixmap ReadPng(const QString& path)
{
    QImageReader png(path, "png");
    png.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(png.read());
}

} // namespace

QIcon AppIcon()
{
    QIcon icon;
    const QDir sizes(IconFolder);
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addPixmap(ReadPng(sizes.filePath(size + IconFile)));
    return icon;
}

QPixmap AppIconPixmap(int side)
{
    const QPixmap pixmap = ReadPng(IconFolder + QStringLiteral("/%1x%1").arg(side) + IconFile);
    return pixmap.isNull() ? AppIcon().pixmap(side, side) : pixmap;
}

} // namespace kfm
