#pragma once

#include "usb/StickLister.h"

namespace kfm::test {

// Sticks set by the test; plugIn/pullOut change them and raise the notification the system would.
class FakeStickLister final : public StickLister
{
public:
    StickList sticks() override
    {
        ++queries;
        return m_sticks;
    }

    void setSticks(const StickList& sticks) { m_sticks = sticks; }
    void plugIn(const StickInfo& stick)
    {
        m_sticks.append(stick);
        emit arrival();
    }
    void pullOut(const QString& root)
    {
        m_sticks.removeIf([&](const StickInfo& s) { return s.root == root; });
        emit removal();
    }
    // Any other USB device: the notification comes, the drives stay.
    void otherDeviceArrives() { emit arrival(); }
    void otherDeviceLeaves() { emit removal(); }

    int queries = 0;

private:
    StickList m_sticks;
};

} // namespace kfm::test
