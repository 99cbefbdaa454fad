#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

#include <utility>

// Helpers the main window's building files share: a control is made with its handler name as object name.
namespace kfm::mainfrm {

template <typename W, typename... Args> W* named(const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QAction* namedAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

inline QAction* withShortcut(QAction* action, const QKeySequence& keys)
{
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

} // namespace kfm::mainfrm
