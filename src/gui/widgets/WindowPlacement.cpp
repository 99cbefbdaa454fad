/*
 * Places top-level windows relative to the window that opened them, and keeps boxes above windows
 * that stay on top. PlaceOnOwner and PlaceBeside both find the owner's visible window first. They
 * size the window to the screen's available area less the frame size borrowed from that owner,
 * then move it. PlaceBeside tries eight positions and keeps the one that overlaps the owner least.
 * VisibleOwnerWindow climbs past hidden, pop-up and tooltip windows. VisibleTopWindow and
 * KeepInFrontOfTopWindows set the stay-on-top flag before a window is shown.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kfm {

QWidget* VisibleOwnerWindow(const QObject* object)
{
    // Climbs from a non-widget object up to its nearest widget ancestor; with none, the result is
    // null.
    while (object && !object->isWidgetType())
        object = object->parent();
    auto* widget = const_cast<QWidget*>(static_cast<const QWidget*>(object));
    while (widget) {
        QWidget* window = widget->window();
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            return window;
        // A hidden, pop-up or tooltip window hands the search to the widget it was opened from; a
        // window without a parent ends it with null.
        widget = window->parentWidget();
    }
    return nullptr;
}

namespace {

struct Placement
{
    QRect area;  // the available part of the screen
    QSize frame; // what the window frame adds to the window's size
    QSize size;  // the window's size, made to fit the area
};

Placement placementOn(QWidget* window, const QWidget* ownerWindow)
{
    QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    Placement p;
    p.area = screen ? screen->availableGeometry() : QRect();
    // The window has no frame before it is shown; the owner's tells how large the frame will be.
    p.frame = ownerWindow ? ownerWindow->frameGeometry().size() - ownerWindow->size() : QSize(0, 0);
    // Shrinks to the area minus the frame but never below the minimum size, so on a very small
    // screen the result can still be larger than the area.
    p.size = window->size().boundedTo(p.area.size() - p.frame).expandedTo(window->minimumSize());
    return p;
}

// Only moves the rectangle. Right and bottom are fixed first, so for a rectangle larger than the
// area the later left and top moves win and its top-left corner stays on screen.
QRect keptInside(QRect placed, const QRect& area)
{
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed;
}

const QWidget* visibleWindowOf(const QWidget* owner)
{
    const QWidget* window = owner ? owner->window() : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

void apply(QWidget* window, const Placement& p, const QRect& placed)
{
    // Resizes only when placementOn changed the size, so an unchanged window gets no resize.
    if (p.size != window->size())
        window->resize(p.size);
    window->move(placed.topLeft());
}

} // namespace

void PlaceOnOwner(QWidget* window, const QWidget* owner)
{
    const QWidget* ownerWindow = visibleWindowOf(owner);
    const Placement p = placementOn(window, ownerWindow);
    // Without a screen, or with an empty available area, the window stays where it is.
    if (p.area.isEmpty())
        return;
    // placed is the framed rectangle, so centring and clamping both count the frame the window
    // manager will add.
    QRect placed(QPoint(0, 0), p.size + p.frame);
    placed.moveCenter(ownerWindow ? ownerWindow->frameGeometry().center() : p.area.center());
    apply(window, p, keptInside(placed, p.area));
}

void PlaceBeside(QWidget* window, const QWidget* owner)
{
    const QWidget* ownerWindow = visibleWindowOf(owner);
    const Placement p = placementOn(window, ownerWindow);
    if (p.area.isEmpty())
        return;
    if (!ownerWindow)
        return PlaceOnOwner(window, owner);
    const QRect ownerFrame = ownerWindow->frameGeometry();
    QRect best;
    qint64 bestCover = -1;
    // Beside each edge of the owner, and in each corner of the screen; the least covered wins.
    QRect candidate(QPoint(0, 0), p.size + p.frame);
    // The first four candidates lie flush against the owner's right, left, bottom and top edges;
    // the last four sit in the area's corners. Example: an owner frame from x 100 to 899 and a
    // window 300 wide put the right candidate at 900 and the left one at -200, which keptInside
    // then pulls into the area.
    const QList<QPoint> corners{
        {ownerFrame.right() + 1, ownerFrame.top()},
        {ownerFrame.left() - candidate.width(), ownerFrame.top()},
        {ownerFrame.left(), ownerFrame.bottom() + 1},
        {ownerFrame.left(), ownerFrame.top() - candidate.height()},
        p.area.topLeft(),
        {p.area.right() - candidate.width() + 1, p.area.top()},
        {p.area.left(), p.area.bottom() - candidate.height() + 1},
        {p.area.right() - candidate.width() + 1, p.area.bottom() - candidate.height() + 1},
    };
    for (const QPoint& corner : corners) {
        candidate.moveTopLeft(corner);
        const QRect inside = keptInside(candidate, p.area);
        const QRect covered = inside.intersected(ownerFrame);
        // The product is taken in qint64 so that large rectangles cannot overflow int.
        const qint64 cover = covered.isEmpty() ? 0 : qint64(covered.width()) * covered.height();
        // Strict less-than keeps the earliest candidate on ties, so the owner's right side wins
        // when several candidates cover nothing.
        if (bestCover < 0 || cover < bestCover) {
            best = inside;
            bestCover = cover;
        }
    }
    apply(window, p, best);
}

int WholeTitleWidth(const QWidget* window)
{
    QFont title = window->font();
    title.setBold(true);
    const QFontMetrics metrics(title);
    // Room for the title, the frame's icon and three buttons with their spacing: about nine line
    // heights, as Openbox, GNOME and Windows draw them.
    return metrics.horizontalAdvance(window->windowTitle()) + 9 * metrics.height();
}

QWidget* VisibleTopWindow(const QWidget* except)
{
    QWidget* found = nullptr;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == except || !other->isVisible() || other->windowType() == Qt::Popup ||
            !(other->windowFlags() & Qt::WindowStaysOnTopHint))
            continue;
        // The first match is kept unless a later one is the active window, which then replaces it.
        if (!found || other == QApplication::activeWindow())
            found = other;
    }
    return found;
}

void KeepInFrontOfTopWindows(QWidget* window)
{
    const bool topWindowShown = VisibleTopWindow(window) != nullptr;
    // The flag changes only when it differs from what is needed, and it is also cleared once no
    // top window is shown.
    if (bool(window->windowFlags() & Qt::WindowStaysOnTopHint) != topWindowShown)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topWindowShown);
}

} // namespace kfm
