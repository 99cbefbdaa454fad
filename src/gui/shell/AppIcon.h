#pragma once

#include <QIcon>
#include <QPixmap>

namespace kfm {

// The program's picture in every size drawn from its SVG: the icon of every window, the about box's
// picture, and the icon the desktop's menu shows.
QIcon AppIcon();
// The picture in one of those sizes (`side` pixels square), read alone.
QPixmap AppIconPixmap(int side);

} // namespace kfm
