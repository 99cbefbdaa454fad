#include "WindowFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>

#include <algorithm>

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
    // A system whose fixed font is none (Qt's offscreen windows on Windows): any installed one.
    if (!QFontInfo(font).fixedPitch()) {
        const QStringList families = QFontDatabase::families();
        const auto fixed = std::find_if(families.begin(), families.end(),
                                        [](const QString& family) { return QFontDatabase::isFixedPitch(family); });
        if (fixed != families.end())
            font.setFamily(*fixed);
    }
    return font;
}

void GiveCaptionRoom(QPushButton* button, int minimumWidth)
{
    button->setMinimumWidth(0); // the hint of the caption alone
    const int padding = 4 * button->fontMetrics().averageCharWidth();
    button->setMinimumWidth(std::max(minimumWidth, button->sizeHint().width() + padding));
}

} // namespace kfm
