/*
 * Keeps a checkable list of the file names in one folder that pass a mask, for a Qt view.
 * setFolder with a new folder resets the list with every tick cleared, while setMask, refresh and
 * setFolder with the current folder re-read the folder and carry ticks over by file name.
 * setTicked is the only place that changes a single tick; it emits dataChanged for the check state
 * and tickChanged so a listener can recount.
 */
#include "MailFileListModel.h"

#include "MailCompose.h"
#include "MailTexts.h"

#include <QDir>
#include <QSet>

namespace kfm {

MailFileListModel::MailFileListModel(QObject* parent) : QAbstractListModel(parent), m_mask(texts::InitialFileMask) {}

QStringList MailFileListModel::List(const QString& folder, const QString& mask)
{
    // An empty folder means none is chosen; it returns nothing instead of letting QDir list the
    // current directory.
    if (folder.isEmpty())
        return {};
    QStringList listed;
    // Regular files only, sorted by name without regard to case; a folder that does not exist
    // yields an empty list.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
        if (MailCompose::MatchesMask(name, mask))
            listed.append(name);
    return listed;
}

void MailFileListModel::setFolder(const QString& folder)
{
    // Same folder: re-read it through refresh so the ticks survive instead of being cleared.
    if (folder == m_folder)
        return refresh();
    beginResetModel();
    m_folder = folder;
    m_files = List(m_folder, m_mask);
    m_ticked = QList<bool>(m_files.size(), false);
    endResetModel();
}

void MailFileListModel::setMask(const QString& mask)
{
    m_mask = mask;
    refresh();
}

void MailFileListModel::refresh()
{
    // Ticks are remembered by name because rows can shift: a file added before a ticked one moves
    // it down a row, and a ticked file that is gone loses its tick.
    QSet<QString> tickedNames;
    for (qsizetype i = 0; i < m_files.size(); ++i)
        if (m_ticked.at(i))
            tickedNames.insert(m_files.at(i));
    beginResetModel();
    m_files = List(m_folder, m_mask);
    m_ticked.clear();
    for (const QString& name : m_files)
        m_ticked.append(tickedNames.contains(name));
    endResetModel();
}

int MailFileListModel::tickedCount() const
{
    return static_cast<int>(m_ticked.count(true));
}

void MailFileListModel::setTicked(int row, bool ticked)
{
    // Out-of-range rows and changes to the same value are dropped, so neither signal fires without
    // a real change.
    if (row < 0 || row >= m_ticked.size() || m_ticked.at(row) == ticked)
        return;
    m_ticked[row] = ticked;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    emit tickChanged(row);
}

int MailFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_files.size());
}

QVariant MailFileListModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes from another model or outside the current rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_files.at(index.row());
    case Qt::CheckStateRole:
        return m_ticked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
    case FilePathRole:
        // Folder "/data" and name "a.txt" give "/data/a.txt".
        return QDir(m_folder).filePath(m_files.at(index.row()));
    default:
        return {};
    }
}

bool MailFileListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // Any value but Qt::Checked, PartiallyChecked included, unticks; true is returned even when
    // the tick was already so.
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags MailFileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

} // namespace kfm
