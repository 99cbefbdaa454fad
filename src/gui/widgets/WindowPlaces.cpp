/*
 * Works out where main and tool windows open, and keeps their last places in the settings store.
 * OpeningPlace and BesidePlace do only rectangle arithmetic on client areas. They add the frame
 * margins, fit the framed rectangle into a screen area with keptInside, and take the margins off
 * again. FrameMargins supplies those margins from a shown window, or else an estimate.
 * AvailableAreas lists the screens' free areas. WindowPlaces stores a geometry and a maximised
 * flag per window name under one settings group, opening a fresh store on each call.
 */
#include "WindowPlaces.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>

namespace kfm {

namespace {

constexpr const char* PlacesGroup = "WindowPlaces";

QRect withFrame(const QRect& client, const QMargins& frame)
{
    return client.marginsAdded(frame);
}

// `framed` moved, and shrunk to no less than `minimum`, so that it lies inside `area`.
QRect keptInside(QRect framed, const QSize& minimum, const QRect& area)
{
    // The width is clamped to the area, then raised back to the minimum, so a minimum wider than
    // the area wins. Example: width 1500, area 1280 and minimum 1400 give 1400, and the moves
    // below then keep the left edge visible.
    framed.setWidth(std::max(std::min(framed.width(), area.width()), minimum.width()));
    framed.setHeight(std::max(std::min(framed.height(), area.height()), minimum.height()));
    if (framed.right() > area.right())
        framed.moveRight(area.right());
    if (framed.bottom() > area.bottom())
        framed.moveBottom(area.bottom());
    if (framed.left() < area.left())
        framed.moveLeft(area.left());
    if (framed.top() < area.top())
        framed.moveTop(area.top());
    return framed;
}

qint64 areaOf(const QRect& r)
{
    // An empty intersection counts as zero, so a rectangle that only touches an area does not
    // count; qint64 keeps the product from overflowing.
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

QSize framedSize(const QSize& client, const QMargins& frame)
{
    return client.grownBy(frame);
}

} // namespace

WindowPlace OpeningPlace(const std::optional<WindowPlace>& saved, QSize designed, QSize minimum, const QMargins& frame,
                         const QList<QRect>& areas, const QRect& primary)
{
    const QSize framedMinimum = framedSize(minimum, frame);
    // An invalid saved geometry falls through to the designed place.
    if (saved && saved->geometry.isValid()) {
        const QRect framed = withFrame(saved->geometry, frame);
        const QRect* best = nullptr;
        // Picks the area that the saved framed rectangle overlaps most; on a tie, the earlier area
        // in `areas` keeps its place.
        for (const QRect& area : areas)
            if (areaOf(area.intersected(framed)) > 0 &&
                (!best || areaOf(area.intersected(framed)) > areaOf(best->intersected(framed))))
                best = &area;
        if (best)
            return {keptInside(framed, framedMinimum, *best).marginsRemoved(frame), saved->maximized};
    }
    const QSize framedDesigned = framedSize(designed.expandedTo(minimum), frame);
    QRect placed(QPoint(0, 0), framedDesigned);
    placed.moveCenter(primary.center());
    // Fitting is judged on the designed size before clamping. Example: a 1300x900 framed window on
    // a 1280x1024 area does not fit, so it opens maximised, with a normal place of 1280x900
    // centred and clamped.
    const bool fits = framedDesigned.width() <= primary.width() && framedDesigned.height() <= primary.height();
    return {keptInside(placed, framedMinimum, primary).marginsRemoved(frame), !fits};
}

QRect BesidePlace(QSize size, QSize minimum, const QMargins& frame, const QRect& grid, const QRect& area)
{
    // wanted is the framed size, never larger than the area.
    const QSize wanted = framedSize(size, frame).boundedTo(area.size());
    // The framed minimum width is capped at the area's width so that it can always be met.
    const int least = std::min(framedSize(minimum, frame).width(), area.width());
    const int roomRight = area.right() - grid.right();
    const int roomLeft = grid.left() - area.left();
    // The framed top sits one frame top above the grid's top, so the client tops line up.
    QRect placed(QPoint(0, grid.top() - frame.top()), wanted);
    // Right is chosen when it has room for the whole width; otherwise it is chosen when the left
    // lacks that room too and the right has at least as much. Example: wanted 400, right room 300
    // and left room 500 choose the left.
    const bool right = roomRight >= wanted.width() || (roomLeft < wanted.width() && roomRight >= roomLeft);
    const int room = right ? roomRight : roomLeft;
    // With room for at least the minimum width, the window sits flush against the grid, narrowed
    // to that room.
    if (room >= least) {
        placed.setWidth(std::min(wanted.width(), room));
        if (right)
            placed.moveLeft(grid.right() + 1);
        else
            placed.moveRight(grid.left() - 1);
    } else if (right) { // no room: it covers the grid from the side with more room
        // Neither side has room, so the full wanted width is pushed against the area's edge on the
        // chosen side and covers part of the grid.
        placed.moveLeft(area.right() + 1 - wanted.width());
    } else {
        placed.moveLeft(area.left());
    }
    // The last clamp pulls any overhang back inside the area; a minimum height of 0 lets a tall
    // window shrink to the area's height.
    return keptInside(placed, QSize(least, 0), area).marginsRemoved(frame);
}

QMargins FrameMargins(const QWidget* window, const QWidget* model)
{
    // A shown window measures itself; otherwise the model's window is used as a sample.
    const QWidget* shown = window->isVisible() ? window : model ? model->window() : nullptr;
    // A maximised window has no borders (Openbox, Windows): it tells nothing of another's frame.
    if (shown && shown != window && (shown->isMaximized() || shown->isFullScreen()))
        shown = nullptr;
    if (!shown || !shown->isVisible()) {
        // Before the first showing the frame is unknown: a title bar and thin borders, as most
        // window managers draw them.
        const int border = 4;
        // The title height comes from the style, with a four-pixel border on each side.
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        return {border, title + border, border, border};
    }
    const QRect frame = shown->frameGeometry();
    const QRect client = shown->geometry();
    // Each margin is the difference between the frame's and the client's edges. Right and bottom
    // use the inclusive right() and bottom() of both rectangles, so they come out as border
    // widths.
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

void KeepWhole(QWidget* window, const QRect& area)
{
    const QMargins frame = FrameMargins(window);
    const QRect framed = window->frameGeometry();
    // Hidden and maximised windows are left as they are, and so is one already whole inside the
    // area.
    if (!window->isVisible() || area.contains(framed) || window->isMaximized())
        return;
    // The minimum size hint is grown by the frame, so shrinking stops at the window's own minimum.
    window->setGeometry(keptInside(framed, window->minimumSizeHint().grownBy(frame), area).marginsRemoved(frame));
}

QList<QRect> AvailableAreas()
{
    QList<QRect> areas;
    // The primary screen comes first, then every other screen in the order Qt lists them, without
    // the primary twice.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

WindowPlaces::WindowPlaces(Opener opener) : m_opener(std::move(opener)) {}

std::optional<WindowPlace> WindowPlaces::load(const QString& window) const
{
    // A fresh store on each call. Without an opener, or when the opener returns null, nothing is
    // read.
    const std::unique_ptr<QSettings> store = m_opener ? m_opener() : nullptr;
    if (!store)
        return std::nullopt;
    store->beginGroup(QString::fromLatin1(PlacesGroup));
    const QRect geometry = store->value(window + QStringLiteral("/Geometry")).toRect();
    const bool maximized = store->value(window + QStringLiteral("/Maximized")).toBool();
    // A missing or unreadable geometry converts to an invalid rectangle, so nothing is returned
    // and the maximised flag is dropped with it.
    if (!geometry.isValid())
        return std::nullopt;
    return WindowPlace{geometry, maximized};
}

void WindowPlaces::save(const QString& window, const WindowPlace& place) const
{
    const std::unique_ptr<QSettings> store = m_opener ? m_opener() : nullptr;
    // An invalid geometry is never written, and with no store nothing is written at all.
    if (!store || !place.geometry.isValid())
        return;
    store->beginGroup(QString::fromLatin1(PlacesGroup));
    store->setValue(window + QStringLiteral("/Geometry"), place.geometry);
    store->setValue(window + QStringLiteral("/Maximized"), place.maximized);
}

WindowPlace WindowPlaces::placeOf(const QWidget* window)
{
    const bool maximized = window->isMaximized();
    // While the window is maximised, its normal geometry is taken, so the saved place is the one
    // it restores to.
    return {maximized ? window->normalGeometry() : window->geometry(), maximized};
}

} // namespace kfm
