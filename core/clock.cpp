#include "clock.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

class SystemClock final : public Clock
{
public:
    [[nodiscard]] std::int64_t now() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    [[nodiscard]] std::int64_t wallNow() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    [[nodiscard]] bool runsByItself() const override { return true; }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

int Clock::addListener(std::function<void()> listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void Clock::removeListener(int id)
{
    m_listeners.erase(id);
}

void Clock::notifyAdvanced()
{
    // A listener may add or remove listeners (a timer that fires may stop or start another).
    std::vector<int> ids;
    ids.reserve(m_listeners.size());
    for (const auto &[id, listener] : m_listeners)
        ids.push_back(id);
    for (const int id : ids) {
        const auto found = m_listeners.find(id);
        if (found != m_listeners.end()) {
            const std::function<void()> listener = found->second; // may remove itself
            listener();
        }
    }
}

void ManualClock::advance(std::int64_t ms)
{
    ms = std::max<std::int64_t>(ms, 0);
    m_now += ms;
    m_wall += ms;
    notifyAdvanced();
}
