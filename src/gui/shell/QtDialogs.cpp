#include "QtDialogs.h"

#include "gui/widgets/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QTimer>

namespace kfm {

// Remembers the window of the input event being handled (a click, a key, a drop, a menu entry), so
// that the box it raises opens in front of it. Work no input started (a timer, a queued call from a
// worker, a device notification) forgets it.
class QtDialogs::InputWindowTracker final : public QObject
{
public:
    InputWindowTracker() { QCoreApplication::instance()->installEventFilter(this); }

    QPointer<QWidget> window;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            if (QWidget* owner = VisibleOwnerWindow(watched))
                window = owner;
            break;
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::SockAct:
            window = nullptr;
            break;
        default:
            break;
        }
        return false;
    }
};

namespace {

QMessageBox::StandardButton toQt(MsgButton b)
{
    switch (b) {
    case Ok:
        return QMessageBox::Ok;
    case Cancel:
        return QMessageBox::Cancel;
    case Yes:
        return QMessageBox::Yes;
    case No:
        return QMessageBox::No;
    case NoButton:
        break;
    }
    return QMessageBox::NoButton;
}

MsgButton fromQt(int b)
{
    switch (b) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Cancel:
        return Cancel;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return NoButton;
    }
}

// Placed once it has its final size, which a message box learns only as it is shown.
template <typename Base> class Placed final : public Base
{
public:
    using Base::Base;

protected:
    void showEvent(QShowEvent* event) override
    {
        Base::showEvent(event);
        PlaceOnOwner(this, this->parentWidget());
        // A window kept on top that is activated just after the box shows would cover it: the box
        // comes to the front again once the window system has handled what was asked before it.
        QTimer::singleShot(0, this, [this] {
            this->raise();
            this->activateWindow();
        });
    }
};

// A short text makes a narrow box, whose title the window manager would cut short.
void keepTitleWhole(QMessageBox& box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(WholeTitleWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

QString runFileDialog(QWidget* parent, const FileDialogSetup& setup, QFileDialog::AcceptMode mode)
{
    // A folder that does not exist would open its parent with the folder's name typed in as the file.
    const QString folder = QFileInfo(setup.folder).isDir() ? setup.folder : QDir::homePath();
    Placed<QFileDialog> dialog(parent, setup.title, folder, setup.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    // The save-as question of the program itself asks about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
    KeepInFrontOfTopWindows(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QtDialogs::QtDialogs(QWidget* mainWindow) : m_mainWindow(mainWindow), m_tracker(std::make_unique<InputWindowTracker>())
{}

QtDialogs::~QtDialogs() = default;

QWidget* QtDialogs::owner() const
{
    // What no input raised (a finished connection, a timer) goes to a window kept on top when one is
    // shown: the window manager keeps a box in front of the window it belongs to, whatever comes
    // first, the box or the other window's activation.
    QWidget* const input = m_tracker->window.data();
    QWidget* const top = input && input->isVisible() ? nullptr : VisibleTopWindow();
    for (QWidget* candidate :
         {QApplication::activeModalWidget(), input, top, QApplication::activeWindow(), m_mainWindow.data()}) {
        if (candidate && candidate->isVisible() && candidate->windowType() != Qt::Popup)
            return candidate;
    }
    return m_mainWindow;
}

// The box's own event loop sees other input; the command that raised it goes on in the same window.
template <typename Run> auto QtDialogs::runModal(Run run)
{
    const QPointer<QWidget> raisedFrom = m_tracker->window;
    auto result = run(owner());
    m_tracker->window = raisedFrom;
    return result;
}

MsgButton QtDialogs::message(MsgKind kind, const QString& text, MsgButtons buttons, MsgButton defaultButton,
                             const QString& caption)
{
    return runModal([&](QWidget* parent) {
        Placed<QMessageBox> box(parent);
        box.setObjectName(QStringLiteral("MessageBox"));
        switch (kind) {
        case MsgKind::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgKind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgKind::Confirmation:
            box.setIcon(QMessageBox::Question);
            break;
        }
        box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
        box.setText(text);
        keepTitleWhole(box);
        QMessageBox::StandardButtons qtButtons;
        for (const MsgButton b : {Ok, Cancel, Yes, No})
            if (buttons & b)
                qtButtons |= toQt(b);
        box.setStandardButtons(qtButtons);
        box.setDefaultButton(toQt(defaultButton));
        if (buttons & Cancel)
            box.setEscapeButton(QMessageBox::Cancel);
        else if (buttons & No)
            box.setEscapeButton(QMessageBox::No);
        KeepInFrontOfTopWindows(&box);
        return fromQt(box.exec());
    });
}

QString QtDialogs::openFileName(const FileDialogSetup& setup)
{
    return runModal([&](QWidget* parent) { return runFileDialog(parent, setup, QFileDialog::AcceptOpen); });
}

QString QtDialogs::saveFileName(const FileDialogSetup& setup)
{
    return runModal([&](QWidget* parent) { return runFileDialog(parent, setup, QFileDialog::AcceptSave); });
}

} // namespace kfm
