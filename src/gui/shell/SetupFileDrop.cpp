/*
 * Accepts a drag only when it carries exactly one local file that SetupFileCommands counts as a
 * setup file, and on the drop hands that path to the callback given at construction.
 */
#include "SetupFileDrop.h"

#include "setup/SetupFileCommands.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace kfm {

SetupFileDrop::SetupFileDrop(QWidget& window, std::function<void(const QString&)> open)
    : QObject(&window), m_open(std::move(open))
{
    // Without this the window never receives drag events, so the filter installed below would see
    // none.
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

QString SetupFileDrop::SetupFileOf(const QMimeData* data)
{
    // Two dropped files, or none, count as no setup file.
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !SetupFileCommands::isSetupFileName(url.toLocalFile()))
        return {};
    return url.toLocalFile();
}

bool SetupFileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Returning false leaves the event to the window's own handling, so the drag is not
        // accepted here.
        if (SetupFileOf(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = SetupFileOf(drop->mimeData());
        if (file.isEmpty())
            return false;
        drop->acceptProposedAction();
        // An empty callback still takes the drop, so nothing else handles it.
        if (m_open)
            m_open(file);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace kfm
