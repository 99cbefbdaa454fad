#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace kfm {

// Fills hooks (std::function members of longer-lived objects) with calls into a shorter-lived one and
// empties every hook it filled when it is cleared or goes, so that no hook is left calling into an
// object that is gone.
class HookScope final
{
public:
    HookScope() = default;
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    ~HookScope() { clear(); }

    template <typename Signature, typename Callable>
    void fill(std::function<Signature>& hook, Callable&& call)
    {
        hook = std::forward<Callable>(call);
        m_clears.emplace_back([&hook] { hook = nullptr; });
    }

    // Empties the hooks, the last filled first.
    void clear()
    {
        for (auto clearHook = m_clears.rbegin(); clearHook != m_clears.rend(); ++clearHook)
            (*clearHook)();
        m_clears.clear();
    }

private:
    std::vector<std::function<void()>> m_clears;
};

} // namespace kfm
