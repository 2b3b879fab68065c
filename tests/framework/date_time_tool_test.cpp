#include "framework/date_time_tool.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/server_services.h"

namespace {

using game::DateTime;
using game::DateTimeTool;
using namespace std::chrono;

DateTime At(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    return DateTime(local_days(year(y) / m / d)) + hours(hh) + minutes(mm) + seconds(ss);
}

class DateTimeToolTest : public ::testing::Test {
protected:
    void TearDown() override { DateTimeTool::Reset(); }
};

TEST_F(DateTimeToolTest, SecondCountsFromTheEpoch) {
    struct Case {
        DateTime t;
        std::int32_t seconds;
    };
    const Case cases[] = {
        {At(2023, 1, 1), 0},
        {At(2023, 1, 2), 86400},
        {At(2022, 12, 31, 23, 59, 59), -1},
        {At(2023, 1, 1) - milliseconds(500), 0},  // truncated toward zero
        {At(2023, 1, 1) + milliseconds(1999), 1},
        {At(2091, 1, 19, 3, 14, 7), std::numeric_limits<std::int32_t>::max()},
        {At(2091, 1, 19, 3, 14, 8), std::numeric_limits<std::int32_t>::max()},  // saturates
        {At(1900, 1, 1), std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeTool::ToSeconds(c.t), c.seconds) << c.t.time_since_epoch().count();
}

TEST_F(DateTimeToolTest, FromSecondsUndoesToSecondsInTheWholeRange) {
    for (const DateTime t : {At(1954, 12, 13, 20, 45, 52), At(2000, 2, 29, 12), At(2023, 1, 1),
                             At(2024, 5, 1, 23, 59, 59), At(2091, 1, 19, 3, 14, 7)}) {
        EXPECT_EQ(DateTimeTool::FromSeconds(DateTimeTool::ToSeconds(t)), t);
    }
}

TEST_F(DateTimeToolTest, SameDayComparesTheCalendarDateOnly) {
    EXPECT_TRUE(DateTimeTool::IsSameDay(At(2024, 5, 1), At(2024, 5, 1, 23, 59)));
    EXPECT_FALSE(DateTimeTool::IsSameDay(At(2024, 5, 1), At(2023, 5, 1)));
    EXPECT_FALSE(DateTimeTool::IsSameDay(At(2024, 5, 1, 23, 59, 59), At(2024, 5, 2)));
    EXPECT_TRUE(DateTimeTool::IsSameDay(At(1969, 12, 31, 1), At(1969, 12, 31, 23)));
}

TEST_F(DateTimeToolTest, NowIsUtcPlusTheOffsetTakenAtFirstUse) {
    auto now = std::make_shared<system_clock::time_point>(sys_days(year(2024) / 3 / 1) + hours(10));
    auto offset = std::make_shared<seconds>(hours(2));
    game::DeviceClock clock;
    clock.utc_now = [now] { return *now; };
    clock.utc_offset_at = [offset](sys_seconds) { return *offset; };
    DateTimeTool::UseClock(clock);

    EXPECT_EQ(DateTimeTool::Now(), At(2024, 3, 1, 12));
    EXPECT_EQ(DateTimeTool::UtcNow(), At(2024, 3, 1, 10));
    EXPECT_EQ(DateTimeTool::GetNowSeconds(), DateTimeTool::ToSeconds(At(2024, 3, 1, 10)));

    // A change of zone (or of daylight saving) during the run is not seen.
    *offset = hours(3);
    *now += minutes(1);
    EXPECT_EQ(DateTimeTool::Now(), At(2024, 3, 1, 12, 1));
    EXPECT_EQ(DateTimeTool::LocalOffset(), hours(2));
    EXPECT_EQ(DateTimeTool::OffsetAtUnixEpoch(), hours(3));
}

TEST_F(DateTimeToolTest, TheSystemClockIsNearTheRealTime) {
    const auto before = duration_cast<seconds>(system_clock::now() - sys_days(year(2023) / 1 / 1));
    const std::int32_t now = DateTimeTool::GetNowSeconds();
    EXPECT_LE(before.count(), now);
    EXPECT_LE(now, before.count() + 2);
}

}  // namespace

namespace {

TEST(DateTimeToolFormat, RecordsAndEventsWriteWholeSecondsWithTheirSeparators) {
    using namespace std::chrono;
    const game::DateTime t = game::DateTime(local_days(year(2024) / 3 / 1)) + hours(9) +
                             minutes(5) + seconds(7) + milliseconds(990);
    EXPECT_EQ(game::DateTimeTool::Format(t, '-', '-'), "2024-03-01-09-05-07");
    EXPECT_EQ(game::DateTimeTool::Format(t, ' ', ':'), "2024-03-01 09:05:07");
    EXPECT_EQ(game::DateTimeTool::Format(game::DateTimeTool::Epoch, ' ', ':'),
              "2023-01-01 00:00:00");
}

}  // namespace
