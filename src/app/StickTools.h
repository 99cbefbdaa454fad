#pragma once

#include "firmware/StickContents.h"
#include "usb/StickEjector.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace kfm {

struct SetupData;
class tInfo;

// The stick's tools of the Tools ribbon page and the stick list's menu: the read-only "Stick Contents"
// window's contents, "Eject Stick", and the status bar menu's "Eject after Writing". The eject runs
// through `runOnWorker` (the window's worker thread; in place when empty) and its outcome comes back
// on this object's thread, for status panel 3.
class StickTools final : public QObject
{
    Q_OBJECT

public:
    using Runner = std::function<void(std::function<void()> work, std::function<void()> done)>;
    using EjectorFactory = std::function<std::unique_ptr<StickEjector>()>;

    // Where the contents come from, asked afresh at each reading.
    struct Sources
    {
        std::function<QString()> stickRoot;                   // the chosen stick; empty when none is
        std::function<bool(const QString& root)> stickListed; // the system lists a stick there now
        std::function<std::array<QString, SystemCount>()> pcFirmware;
        std::function<const SetupData&()> setup;
    };

    StickTools(tInfo& info, Sources sources, EjectorFactory ejector, QObject* parent = nullptr);

    Runner runOnWorker;
    void setEjector(EjectorFactory ejector) { m_ejector = std::move(ejector); }

    const StickContents& contents() const { return m_contents; }
    // The stick the window shows: the chosen one, else the one chosen last while it is pulled out.
    const QString& shownStick() const { return m_shownStick; }
    // The window's top line: that stick, that it was pulled out, or that none is chosen.
    QString headline() const;
    bool contentsShown() const { return m_shown; }
    bool contentsEnabled() const { return !m_sources.stickRoot().isEmpty(); }
    // No eject while one runs or while the stick is written.
    bool ejectEnabled() const { return !m_ejecting && !m_writing && !m_sources.stickRoot().isEmpty(); }
    bool ejecting() const { return m_ejecting; }
    bool ejectAfterWriting() const;

    void StickContentsClick();
    void StickContentsClosed();
    // The stick list or a write changed what the stick holds: the open window reads it again.
    void refresh();
    // The setup's texts or marks changed: the open window compares them with the stick again.
    void setupChanged();
    void EjectStickClick();
    void EjectAfterWritingClick();
    void writeStarted();
    // After a write read back and found equal, the stick is ejected when the user asked for it.
    void writeEnded(bool verified);

signals:
    void contentsChanged();
    void showContents();
    // The enabled and checked states changed.
    void changed();
    // A text for status panel 3.
    void status(const QString& text);

private:
    void read();
    void run(std::function<void()> work, std::function<void()> done);

    tInfo& m_info;
    Sources m_sources;
    EjectorFactory m_ejector;
    StickContents m_contents;
    QString m_shownStick;
    bool m_shownStickListed = false;
    bool m_shown = false;
    bool m_ejecting = false;
    bool m_writing = false;
};

} // namespace kfm
