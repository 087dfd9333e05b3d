#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// Where the program reads the time: a steady clock in milliseconds for what runs for a while
// (playback, the delay of the recovery copy, the run of nudges that is one undo step) and the
// wall clock for what is shown (the time a sketch was generated).
//
// Clock::system() is the machine's own. A ManualClock stands still until it is advanced, and
// then tells its listeners, so that the timers that run on it (ClockTimer) fire when their
// time has come, without waiting for real time to pass.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds on a steady clock (never goes back; its zero means nothing).
    [[nodiscard]] virtual std::int64_t now() const = 0;
    // Milliseconds since 1970-01-01 00:00 UTC.
    [[nodiscard]] virtual std::int64_t wallNow() const = 0;
    // Whether time passes by itself: timers on it are real timers. A manual clock's timers
    // fire when it is advanced.
    [[nodiscard]] virtual bool runsByItself() const { return false; }

    // Called after the clock was advanced (never by a clock that runs by itself), until the
    // listening ends: when the returned value is destroyed or the clock is.
    using Listening = std::shared_ptr<void>;
    [[nodiscard]] Listening listen(std::function<void()> listener);

    [[nodiscard]] static Clock &system();

protected:
    void notifyAdvanced();

private:
    struct Listeners
    {
        std::map<int, std::function<void()>> byId;
        int next = 1;
    };
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
};

// A clock for tests: it reads `start` until advanced.
class ManualClock final : public Clock
{
public:
    // 2024-03-12 09:41:07 UTC on the wall.
    static constexpr std::int64_t DEFAULT_WALL_START = 1710236467000;

    explicit ManualClock(std::int64_t start = 0, std::int64_t wallStart = DEFAULT_WALL_START)
        : m_now(start), m_wall(wallStart)
    {
    }

    [[nodiscard]] std::int64_t now() const override { return m_now; }
    [[nodiscard]] std::int64_t wallNow() const override { return m_wall; }

    // Moves both clocks on by `ms` (at least 0), then the timers whose time has come fire.
    void advance(std::int64_t ms);
    // Sets the wall clock only (the steady one never goes back).
    void setWallNow(std::int64_t msSinceEpoch) { m_wall = msSinceEpoch; }

private:
    std::int64_t m_now;
    std::int64_t m_wall;
};
