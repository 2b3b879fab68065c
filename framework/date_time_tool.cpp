/*
 * Gives the game its wall clock from a replaceable device clock and converts between date-times
 * and whole seconds since Epoch. UtcNow and OffsetAtUnixEpoch ask the clock each time, whereas
 * LocalOffset keeps its first answer, which Now adds to UTC. The clock and the kept offset share
 * one mutex, and UseClock changes them together.
 */
#include "framework/date_time_tool.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>

namespace game {
namespace {

struct State {
    std::mutex mutex;
    DeviceClock clock = SystemDeviceClock();
    std::optional<std::chrono::seconds> local_offset;
};

State& state() {
    static State s;
    return s;
}

std::int32_t Saturate(Ticks span) {
    // Truncation toward zero, as a fraction of seconds cut off.
    const std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    // 32 bits of seconds reach about 68 years either side of Epoch; beyond that the result sticks
    // at the limit instead of wrapping.
    if (seconds > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (seconds < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(seconds);
}

// Returns a copy, so the caller runs the clock's functions without holding the mutex.
DeviceClock Clock() {
    std::lock_guard lock(state().mutex);
    return state().clock;
}

}  // namespace

DeviceClock SystemDeviceClock() {
    DeviceClock clock;
    clock.utc_now = [] { return std::chrono::system_clock::now(); };
    clock.utc_offset_at = [](std::chrono::sys_seconds at) {
        const std::time_t t = static_cast<std::time_t>(at.time_since_epoch().count());
        std::tm local{};
        if (!localtime_r(&t, &local))
            return std::chrono::seconds(0);
        return std::chrono::seconds(local.tm_gmtoff);
    };
    return clock;
}

DateTime DateTimeTool::UtcNow() {
    const auto now = std::chrono::time_point_cast<Ticks>(Clock().utc_now());
    return DateTime(now.time_since_epoch());
}

std::chrono::seconds DateTimeTool::LocalOffset() {
    std::lock_guard lock(state().mutex);
    State& s = state();
    if (!s.local_offset) {
        // The clock runs under the mutex here, so its functions must not call back into
        // DateTimeTool, which would lock the same mutex again.
        const auto now = std::chrono::floor<std::chrono::seconds>(s.clock.utc_now());
        s.local_offset = s.clock.utc_offset_at(now);
    }
    return *s.local_offset;
}

std::chrono::seconds DateTimeTool::OffsetAtUnixEpoch() {
    return Clock().utc_offset_at(std::chrono::sys_seconds{});
}

DateTime DateTimeTool::Now() {
    const auto offset = LocalOffset();
    return UtcNow() + offset;
}

bool DateTimeTool::IsSameDay(DateTime a, DateTime b) {
    // Compares calendar days as given, with no zone conversion: 23:59:59 and the 00:00:00 one
    // second later are different days.
    return std::chrono::floor<std::chrono::days>(a) == std::chrono::floor<std::chrono::days>(b);
}

std::int32_t DateTimeTool::GetNowSeconds() {
    return Saturate(UtcNow() - Epoch);
}

std::int32_t DateTimeTool::ToSeconds(DateTime t) {
    return Saturate(t - Epoch);
}

DateTime DateTimeTool::FromSeconds(std::int32_t seconds) {
    // Undoes ToSeconds except for the lost fraction: 86400 lands exactly one day after Epoch.
    return Epoch + std::chrono::seconds(seconds);
}

void DateTimeTool::UseClock(DeviceClock clock) {
    std::lock_guard lock(state().mutex);
    state().clock = std::move(clock);
    // Cleared under the same lock, so LocalOffset never pairs the new clock with the old offset.
    state().local_offset.reset();
}

void DateTimeTool::Reset() {
    UseClock(SystemDeviceClock());
}

std::string DateTimeTool::Format(DateTime t, char dateTimeSep, char timeSep) {
    using namespace std::chrono;
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{floor<seconds>(t - day)};
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02u%c%02d%c%02d%c%02d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), dateTimeSep,
        static_cast<int>(time.hours().count()), timeSep, static_cast<int>(time.minutes().count()),
        timeSep, static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace game
