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

Clock::Listening Clock::listen(std::function<void()> listener)
{
    const int id = m_listeners->next++;
    m_listeners->byId.emplace(id, std::move(listener));
    // Ends the listening; nothing once the clock is gone.
    return std::shared_ptr<void>(nullptr, [listeners = std::weak_ptr<Listeners>(m_listeners),
                                           id](void *) {
        if (const std::shared_ptr<Listeners> alive = listeners.lock())
            alive->byId.erase(id);
    });
}

void Clock::notifyAdvanced()
{
    // A listener may add or remove listeners (a timer that fires may stop, start or delete
    // another): each is looked up again before it is called.
    const std::shared_ptr<Listeners> listeners = m_listeners;
    std::vector<int> ids;
    ids.reserve(listeners->byId.size());
    for (const auto &[id, listener] : listeners->byId)
        ids.push_back(id);
    for (const int id : ids) {
        const auto found = listeners->byId.find(id);
        if (found != listeners->byId.end()) {
            const std::function<void()> listener = found->second; // may end its own listening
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
