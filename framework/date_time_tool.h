#pragma once
// The game's wall clock. Local now is UTC now plus the device's UTC offset taken
// once, at first use. Points in time are stored as whole seconds since the game's
// own epoch, 2023-01-01 00:00:00.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace game {

// 100-nanosecond ticks, the resolution the game's times are kept in.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// A date and time without a zone: local, UTC or the epoch, as each operation says.
using DateTime = std::chrono::local_time<Ticks>;

// Where the tool reads the device's clock and zone; tests put a fake in.
struct DeviceClock {
    std::function<std::chrono::system_clock::time_point()> utc_now;
    // The device zone's offset from UTC at a UTC instant (daylight saving included).
    std::function<std::chrono::seconds(std::chrono::sys_seconds)> utc_offset_at;
};

// The system clock and the zone of the process (TZ, /etc/localtime).
DeviceClock SystemDeviceClock();

class DateTimeTool {
public:
    static constexpr DateTime Epoch =
        DateTime(std::chrono::local_days(std::chrono::year(2023) / 1 / 1));

    // UTC now + LocalOffset.
    static DateTime Now();
    // The current UTC time as a zone-less date and time.
    static DateTime UtcNow();
    static bool IsSameDay(DateTime a, DateTime b);
    // Whole seconds from Epoch to UTC now, truncated toward zero, saturated to 32 bits.
    static std::int32_t GetNowSeconds();
    static std::int32_t ToSeconds(DateTime t);
    // "yyyy-MM-dd" + dateTimeSep + "HH" + timeSep + "mm" + timeSep + "ss" (whole seconds).
    static std::string Format(DateTime t, char dateTimeSep, char timeSep);
    static DateTime FromSeconds(std::int32_t seconds);
    // The offset taken at first use.
    static std::chrono::seconds LocalOffset();
    // The offset the device zone had at 1970-01-01 00:00:00 UTC.
    static std::chrono::seconds OffsetAtUnixEpoch();

    // Replaces the clock and forgets the first-use values (tests).
    static void UseClock(DeviceClock clock);
    // Back to the system clock, values taken again at next use.
    static void Reset();
};

}  // namespace game
