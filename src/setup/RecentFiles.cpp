/*
 * Keeps a newest-first list of file names in memory and mirrors it to a settings store under
 * numbered values of the current section, opening the store on demand through the bound opener.
 * Binding or changing the section reloads the list from the store. add() changes only memory, so
 * entries reach the store only through store(). Every load and every add emits entriesChanged.
 */
#include "RecentFiles.h"

#include "shell/tInfo.h"

namespace kfm {

RecentFiles::RecentFiles(QObject* parent) : QObject(parent) {}

RecentFiles::~RecentFiles() = default;

void RecentFiles::bind(Opener opener)
{
    m_opener = std::move(opener);
    load();
}

void RecentFiles::bind(const tInfo& info)
{
    // The opener captures info by reference, so each later load or store calls open() on that same
    // object.
    bind([&info] { return info.open(); });
}

void RecentFiles::setSection(const QString& section)
{
    m_section = section;
    load();
}

void RecentFiles::add(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    // A case-insensitive match is removed before prepending; for example, [b, A] plus "a" gives
    // [a, b].
    m_entries.removeIf([&](const QString& e) { return e.compare(fileName, Qt::CaseInsensitive) == 0; });
    m_entries.prepend(fileName);
    while (m_entries.size() > MaxEntries)
        m_entries.removeLast();
    emit entriesChanged();
}

void RecentFiles::store() const
{
    if (!m_opener || m_section.isEmpty())
        return;
    const auto settings = m_opener();
    if (!settings)
        return;
    // Existing numbered values are removed first so that a shorter list leaves no stale tail;
    // removal stops at the first missing number.
    for (int n = 1; settings->contains(valueName(n)); ++n)
        settings->remove(valueName(n));
    for (int k = 0; k < m_entries.size(); ++k)
        settings->setValue(valueName(k + 1), m_entries.at(k));
}

void RecentFiles::load()
{
    if (!m_opener)
        return;
    // An empty section clears the list without reading anything.
    m_entries.clear();
    if (!m_section.isEmpty()) {
        const auto settings = m_opener();
        // A missing number is skipped, and later numbers up to MaxEntries are still read.
        for (int n = 1; settings && n <= MaxEntries; ++n) {
            const QVariant value = settings->value(valueName(n));
            // An INI store hands a value with a comma back as a list.
            if (value.typeId() == QMetaType::QStringList)
                m_entries << value.toStringList().join(u',');
            else if (value.isValid())
                m_entries << value.toString();
        }
    }
    emit entriesChanged();
}

} // namespace kfm
