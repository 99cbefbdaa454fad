/*
 * A test clock whose time stands still, so timed code runs the same way each run.
 */
#pragma once

#include "shell/Clock.h"

namespace kfm::test {

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 13), QTime(9, 30))) : m_now(start) {}
    QDateTime now() const override { return m_now; }
    // Only this call moves the time; a negative count moves it back.
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

} // namespace kfm::test
