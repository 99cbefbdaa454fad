#pragma once

class QTabWidget;
class QToolButton;
class QWidget;

namespace kfm {

// F4 or Down (with or without Alt) on the focused button opens its drop-down menu, as on a combo box.
void OpenMenuFromKeyboard(QToolButton* button);

// Ctrl+Tab and Ctrl+PgDn show the next page of `pager` that can be shown, Ctrl+Shift+Tab and
// Ctrl+PgUp the one before, wherever the focus is in `window`; hidden pages are passed over.
void AddPageShortcuts(QTabWidget* pager, QWidget* window);

} // namespace kfm
