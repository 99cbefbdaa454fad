#pragma once

#include <QFont>

class QPushButton;

namespace kfm {

// The font the windows are laid out for: 8-point Tahoma, or where it is missing the desktop's own
// family (DejaVu Sans on Debian, Segoe UI on Windows) at 8 points.
QFont WindowFont();

// The fixed-pitch font of the firmware details: Courier New at 13 pixels, or the system's
// fixed-pitch family where Courier New is missing.
QFont DetailsFont();

// Room left and right of a button's caption, so that it does not run from edge to edge; again after
// the font changed.
void GiveCaptionRoom(QPushButton* button, int minimumWidth = 0);

} // namespace kfm
