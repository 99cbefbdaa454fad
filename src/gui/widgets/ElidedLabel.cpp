#include "ElidedLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kfm {

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("MM…"))));
    return size;
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}

void ElidedLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The tooltip waits for the mouse to rest; a click is the quicker way to read a cut text. On the
    // release, and taken here: a tooltip hides at every press and release it sees, also at this one
    // passed on to the parent.
    if (event->button() != Qt::LeftButton || text().isEmpty()) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), text(), this);
}

} // namespace kfm
