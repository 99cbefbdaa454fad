#include "WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kfm {

QWidget* VisibleOwnerWindow(const QObject* object)
{
    while (object && !object->isWidgetType())
        object = object->parent();
    auto* widget = const_cast<QWidget*>(static_cast<const QWidget*>(object));
    while (widget) {
        QWidget* window = widget->window();
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            return window;
        widget = window->parentWidget();
    }
    return nullptr;
}

void PlaceOnOwner(QWidget* window, const QWidget* owner)
{
    const QWidget* ownerWindow = owner ? owner->window() : nullptr;
    if (ownerWindow && !ownerWindow->isVisible())
        ownerWindow = nullptr;
    QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window has no frame before it is shown; the owner's tells how large the frame will be.
    const QSize frame = ownerWindow ? ownerWindow->frameGeometry().size() - ownerWindow->size() : QSize(0, 0);

    QSize size = window->size().boundedTo(area.size() - frame).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QRect placed(QPoint(0, 0), size + frame);
    placed.moveCenter(ownerWindow ? ownerWindow->frameGeometry().center() : area.center());
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    window->move(placed.topLeft());
}

void KeepInFrontOfTopWindows(QWidget* window)
{
    bool topWindowShown = false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->windowType() != Qt::Popup &&
            (other->windowFlags() & Qt::WindowStaysOnTopHint))
            topWindowShown = true;
    }
    if (bool(window->windowFlags() & Qt::WindowStaysOnTopHint) != topWindowShown)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topWindowShown);
}

} // namespace kfm
