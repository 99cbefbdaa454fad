#pragma once

#include "SetupData.h"

#include <QObject>
#include <QStringList>

namespace kfm {

// Whether the setup differs from the file last opened or saved. It compares the text a save would
// write, so every way of changing the setup (the grids, the link editor, a read, "New Data File...")
// counts alike, and an edit taken back counts as none; check marks are no part of a file.
class SetupChangeTracker final : public QObject
{
    Q_OBJECT

public:
    explicit SetupChangeTracker(const SetupData& data, QObject* parent = nullptr);

    // The setup is what its file holds now (it was just read or written), or a fresh start.
    void markStored();
    // Compares again after the setup may have changed.
    void check();
    bool isModified() const { return m_modified; }
    // Counts the changes of the setup's text seen by check(): equal counts mean no edit in between.
    quint64 generation() const { return m_generation; }

signals:
    void modifiedChanged(bool modified);

private:
    QStringList lines() const;
    void setModified(bool modified);

    const SetupData& m_data;
    QStringList m_stored;
    QStringList m_seen;
    bool m_modified = false;
    quint64 m_generation = 0;
};

} // namespace kfm
