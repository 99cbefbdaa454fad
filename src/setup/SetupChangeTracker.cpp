/*
 * Derives the modified state by rebuilding the file text from SetupData and comparing it with the
 * text captured at the last markStored. check() bumps the generation only when the text differs
 * from what it saw last.
 */
#include "SetupChangeTracker.h"

#include "ParmStrings.h"
#include "SetupFile.h"

namespace kfm {

SetupChangeTracker::SetupChangeTracker(const SetupData& data, QObject* parent) : QObject(parent), m_data(data)
{
    markStored();
}

QStringList SetupChangeTracker::lines() const
{
    ParmStrings strings;
    CreateStringListData(m_data, strings);
    return strings.lines;
}

void SetupChangeTracker::markStored()
{
    m_stored = lines();
    m_seen = m_stored;
    ++m_generation;
    setModified(false);
}

void SetupChangeTracker::check()
{
    QStringList now = lines();
    if (now == m_seen)
        return;
    ++m_generation;
    m_seen = std::move(now);
    // Returning to the stored text clears the modified state.
    setModified(m_seen != m_stored);
}

void SetupChangeTracker::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

} // namespace kfm
