#include "WindowFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>

namespace kfm {

QFont WindowFont()
{
    const QString family = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                               ? QStringLiteral("Tahoma")
                               : QFontInfo(QApplication::font()).family();
    return QFont(family, 8);
}

QFont DetailsFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    // A substitute for Courier New must be fixed-pitch too, so the details keep their columns.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(13);
    }
    return font;
}

} // namespace kfm
