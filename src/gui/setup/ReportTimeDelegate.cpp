/*
 * Edits the time rows of the value column with a QTimeEdit and leaves every other row to the
 * standard editor. The model's text is read into the editor when it opens and is written back in
 * the report format on commit. A dynamic property on the editor tells setModelData whether the
 * starting text was unreadable.
 */
#include "ReportTimeDelegate.h"

#include "setup/ParmGridModel.h"
#include "setup/SetupTexts.h"

#include <QTimeEdit>

namespace kfm {

namespace {
constexpr const char* UnreadableStart = "kfmUnreadableStart";
}

QWidget* ReportTimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    // Only rows whose editor role is the time kind get the time editor; all other rows get the
    // default editor.
    if (index.data(ParmGridModel::EditorRole).toInt() != int(ParmGridModel::EditorKind::Time))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* editor = new QTimeEdit(parent);
    editor->setObjectName(QStringLiteral("ReportTimeEDT"));
    editor->setDisplayFormat(SetupTexts::ReportTimeFormat);
    return editor;
}

void ReportTimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* timeEdit = qobject_cast<QTimeEdit*>(editor);
    if (!timeEdit)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString text = index.data(Qt::EditRole).toString().trimmed();
    QTime time = QTime::fromString(text, SetupTexts::ReportTimeFormat);
    // Text that the report format cannot read is tried once more as "H:mm", which accepts a
    // one-digit hour such as "7:05".
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("H:mm"));
    timeEdit->setTime(time.isValid() ? time : QTime(0, 0));
    // Remembered so that a value the editor cannot show is not replaced by its placeholder unasked.
    timeEdit->setProperty(UnreadableStart, time.isValid() ? QVariant() : QVariant(timeEdit->time()));
}

void ReportTimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* timeEdit = qobject_cast<QTimeEdit*>(editor);
    if (!timeEdit)
        return QStyledItemDelegate::setModelData(editor, model, index);
    const QVariant unreadableStart = timeEdit->property(UnreadableStart);
    // If the text was unreadable and the user left the editor at its 00:00 placeholder, the model
    // keeps its old text; any other time is written back.
    if (unreadableStart.isValid() && unreadableStart.toTime() == timeEdit->time())
        return;
    model->setData(index, timeEdit->time().toString(SetupTexts::ReportTimeFormat));
}

} // namespace kfm
