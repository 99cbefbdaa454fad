#pragma once

#include <QLabel>

#include <functional>

namespace kfm {

// Makes a status bar panel reachable by keyboard, for texts longer than the panel: Tab stops at it,
// Enter, Space or a click show the whole text (`showWhole`), and the Menu key or Shift+F10 open the
// menu its status bar opens on a right click. A frame marks it while it has the focus.
void MakeStatusPanelReadable(QLabel* panel, std::function<void()> showWhole);

} // namespace kfm
