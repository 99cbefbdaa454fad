#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace kfm {

// Lets a window take one setup file dropped on it (from a file manager, a mail program's attachment
// saved to disk): the window, or any part of it that takes no drop of its own, accepts it and hands
// the file's path on. Anything else (several files, another type, a link into the web) is refused.
class SetupFileDrop final : public QObject
{
    Q_OBJECT

public:
    SetupFileDrop(QWidget& window, std::function<void(const QString&)> open);

    // The local setup file the drop carries; empty when it carries anything else.
    static QString SetupFileOf(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> m_open;
};

} // namespace kfm
