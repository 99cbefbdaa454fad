#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace kfm {

// The mail page's file list: the files of one folder that match the mask, each with a check box.
// Ticks stay with their file across a refresh of the same folder.
class MailFileListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { FilePathRole = Qt::UserRole + 1 };

    explicit MailFileListModel(QObject* parent = nullptr);

    void setFolder(const QString& folder);
    void setMask(const QString& mask);
    // Re-reads the folder, as after a change on the disk.
    void refresh();

    QString folder() const { return m_folder; }
    QString mask() const { return m_mask; }
    QStringList files() const { return m_files; }
    QList<bool> ticked() const { return m_ticked; }
    int tickedCount() const;
    void setTicked(int row, bool ticked);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QStringList List(const QString& folder, const QString& mask);

signals:
    void tickChanged(int row);

private:
    QString m_folder;
    QString m_mask;
    QStringList m_files;
    QList<bool> m_ticked;
};

} // namespace kfm
