#pragma once

class QObject;
class QWidget;

namespace kfm {

// The visible window an object belongs to: the window of its widget, or, for a pop-up menu or a
// window that is hidden, the nearest visible window it was opened from. Null when there is none.
QWidget* VisibleOwnerWindow(const QObject* object);

// Centres the top-level `window` on the window of `owner` and keeps it whole on the screen that
// window is on, made smaller when it would not fit. Without a visible owner it centres on the
// primary screen.
void PlaceOnOwner(QWidget* window, const QWidget* owner);

// Puts the top-level `window` whole on the screen of `owner`'s window where it covers as little of
// that window as it can: for a tool window the user works in beside it (the IO link window takes
// names dragged from the main window).
void PlaceBeside(QWidget* window, const QWidget* owner);

// Width a window needs for the window manager to show its whole title beside the frame's icon and
// buttons; a narrow box or dialog would have its title cut short.
int WholeTitleWidth(const QWidget* window);

// A box or dialog opened while a window of the program stays on top (the IO link window) would open
// behind it: it stays on top as well then, and only then. Call it before the window is shown.
void KeepInFrontOfTopWindows(QWidget* window);
// The visible window of the program that stays on top, other than `except`: the active one when
// that is one of them. Null when none is shown.
QWidget* VisibleTopWindow(const QWidget* except = nullptr);

} // namespace kfm
