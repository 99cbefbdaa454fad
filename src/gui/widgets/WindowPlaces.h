#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QWidget;

namespace kfm {

// A window's place: its client area in screen coordinates (its normal size and place while it is
// maximised) and whether it is maximised.
struct WindowPlace
{
    QRect geometry;
    bool maximized = false;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// Where a main window opens. Where it was left (`saved`) when that still touches one of the screens'
// free `areas`, moved and shrunk (not below `minimum`) to lie whole inside that area; otherwise at its
// `designed` size centred on `primary` where that fits, else filling `primary` maximised. `frame` is
// what the window manager's frame adds around the client area.
WindowPlace OpeningPlace(const std::optional<WindowPlace>& saved, QSize designed, QSize minimum, const QMargins& frame,
                         const QList<QRect>& areas, const QRect& primary);

// Where a tool window worked together with `grid` (a screen rectangle of another window) goes on
// `area`: beside the grid, on the side with room for its `size` (the right first), narrowed to the
// room down to its `minimum`; without room on either side, on the side covering the least of the
// grid. Its top is level with the grid's where the area allows. Sizes and result are client areas.
QRect BesidePlace(QSize size, QSize minimum, const QMargins& frame, const QRect& grid, const QRect& area);

// The frame a shown window has; for one not shown yet, the frame of `model`'s window where that is
// shown and not maximised, else an estimate.
QMargins FrameMargins(const QWidget* window, const QWidget* model = nullptr);

// A shown window whose frame reaches past `area` moved, and shrunk where it must, to lie whole in it: the
// frame a window manager gives a window is known only once it is shown.
void KeepWhole(QWidget* window, const QRect& area);

// The free areas of the screens, the primary screen's first.
QList<QRect> AvailableAreas();

// Where the user left the program's windows, kept in the settings store across starts, each under its
// own name. Reads and writes nothing without a store.
class WindowPlaces final
{
public:
    using Opener = std::function<std::unique_ptr<QSettings>()>;
    explicit WindowPlaces(Opener opener = {});

    std::optional<WindowPlace> load(const QString& window) const;
    void save(const QString& window, const WindowPlace& place) const;
    // The place of a shown `window` as it is now.
    static WindowPlace placeOf(const QWidget* window);

private:
    Opener m_opener;
};

} // namespace kfm
