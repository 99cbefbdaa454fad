#pragma once

#include <QString>

namespace kfm {

class tInfo;

// The status bar menu's "Eject after Writing": whether the window ejects the stick after a write that
// was read back and found equal. It is kept beside tInfo's settings, in the same store and in the form
// of their Boolean ones (a 32-bit number, 1 on, 0 off), and like them a missing value is created with
// its default on the first read. Off by default: pulling the stick stays the user's choice.
class EjectAfterWriting final
{
public:
    static inline const QString ValueName = QStringLiteral("Eject after Writing");
    static constexpr bool Default = false;

    explicit EjectAfterWriting(const tInfo& info) : m_info(info) {}

    // The default without a key path, and for a value that is no number (then it stays as it is).
    bool read() const;
    void write(bool on) const;

private:
    const tInfo& m_info;
};

} // namespace kfm
