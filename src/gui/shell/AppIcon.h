#pragma once

#include <QIcon>

namespace kfm {

// The program's picture in every size drawn from its SVG: the icon of every window, the about box's
// picture, and the icon the desktop's menu shows.
QIcon AppIcon();

} // namespace kfm
