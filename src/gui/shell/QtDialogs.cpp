#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kfm {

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

QString runFileDialog(QWidget* parent, const FileDialogSetup& setup, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, setup.title, setup.folder, setup.filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    // The save-as question of the program itself asks about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!setup.fileName.isEmpty())
        dialog.selectFile(setup.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

MsgButton QtDialogs::message(MsgKind kind, const QString& text, MsgButtons buttons, MsgButton defaultButton,
                             const QString& caption)
{
    QMessageBox box(m_parent);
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
    return fromQt(box.exec());
}

QString QtDialogs::openFileName(const FileDialogSetup& setup)
{
    return runFileDialog(m_parent, setup, QFileDialog::AcceptOpen);
}

QString QtDialogs::saveFileName(const FileDialogSetup& setup)
{
    return runFileDialog(m_parent, setup, QFileDialog::AcceptSave);
}

} // namespace kfm
