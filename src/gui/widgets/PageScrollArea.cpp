#include "PageScrollArea.h"

#include <QEvent>
#include <QScrollBar>

namespace kfm {

PageScrollArea::PageScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(content->objectName() + QStringLiteral("Scroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content);
    // The page's own background, not the scroll area's.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

QSize PageScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    // The least the content takes without scrolling, as a layout counts it: its size hint where its
    // size policy does not let it shrink.
    const QSizePolicy policy = content->sizePolicy();
    const QSize hint = content->sizeHint();
    QSize least = content->minimumSizeHint();
    if (!(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag))
        least.setWidth(hint.width());
    if (!(policy.verticalPolicy() & QSizePolicy::ShrinkFlag))
        least.setHeight(hint.height());
    // Wrapped text needs the more height the narrower it is: as wide as it is shown now.
    if (content->hasHeightForWidth())
        least.setHeight(
            std::max(least.height(), content->heightForWidth(std::max(least.width(), viewport()->width()))));
    // The size it prefers where that is more: grids as wide as their columns.
    const int frame = 2 * frameWidth();
    return least.expandedTo(hint).expandedTo(content->minimumSize()) + QSize(frame, frame);
}

QSize PageScrollArea::minimumSizeHint() const
{
    // Room for the scroll bars and a little of the content: the rest scrolls.
    const int bar = verticalScrollBar()->sizeHint().width();
    return {4 * bar, 4 * bar};
}

bool PageScrollArea::viewportEvent(QEvent* event)
{
    // The content's needs changed (a font, a text): the window learns it and may grow, and the
    // scroll bars follow.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        QScrollArea::event(event);
    }
    return QScrollArea::viewportEvent(event);
}

void PageScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (widget() && widget()->hasHeightForWidth())
        updateGeometry(); // the height it asks for depends on its width
}

} // namespace kfm
