#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>

#include <functional>
#include <memory>

namespace kfm {

class tInfo;

// The recent-files list `adpMRUFiles`: newest first, kept per section in the settings as values
// <section>1 .. <section>15. Until it is bound to a settings store it reads and writes nothing.
// Its owner stores it before the store goes away (the list may be bound to a tInfo it does not own).
class RecentFiles final : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 15;
    using Opener = std::function<std::unique_ptr<QSettings>()>;

    explicit RecentFiles(QObject* parent = nullptr);
    ~RecentFiles() override;

    // Binds to the store and loads the current section.
    void bind(Opener opener);
    void bind(const tInfo& info);
    bool isBound() const { return static_cast<bool>(m_opener); }

    // Makes `section` current and loads its entries (when bound).
    void setSection(const QString& section);
    QString section() const { return m_section; }

    // Puts the name on top; a name already listed (any case) moves there, a full list drops its oldest.
    void add(const QString& fileName);
    void store() const;
    void load();

    const QStringList& entries() const { return m_entries; }

signals:
    // The "ReOpen" submenu is rebuilt from entries() on this.
    void entriesChanged();

private:
    QString valueName(int number) const { return m_section + QString::number(number); }

    Opener m_opener;
    QString m_section;
    QStringList m_entries;
};

} // namespace kfm
