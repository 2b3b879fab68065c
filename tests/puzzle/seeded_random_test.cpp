#include "puzzle/seeded_random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "support/captured_log.h"

namespace {

using game::SeededRandom;

// Golden draws, derived by hand from the algorithm with wrapping 32-bit
// arithmetic; the level libraries store seeds, so these must never change.
struct Golden {
    int seed;
    std::array<int, 6> raw;
    std::array<int, 8> next100;
};

const Golden kGolden[] = {
    {0,
     {1559595546, 1755192844, 1649316166, 1198642031, 442452829, 1200195957},
     {72, 81, 76, 55, 20, 55, 90, 44}},
    {1,
     {534011718, 237820880, 1002897798, 1657007234, 1412011072, 929393559},
     {24, 11, 46, 77, 65, 43, 35, 94}},
    {42,
     {1434747710, 302596119, 269548474, 1122627734, 361709742, 563913476},
     {66, 14, 12, 52, 16, 26, 72, 51}},
    {161803398,
     {1639093931, 386245568, 1693263304, 12808401, 104424774, 397011214},
     {76, 17, 78, 0, 4, 18, 7, 54}},
    {161803399,
     {613510103, 1016357251, 1046844936, 471173604, 1073983017, 126208816},
     {28, 47, 48, 21, 50, 5, 52, 4}},
    {2000000000,
     {224431583, 2141996799, 1553033465, 1565626964, 1582548916, 1984355344},
     {10, 99, 72, 72, 73, 92, 8, 7}},
    {INT_MAX,
     {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955},
     {72, 81, 76, 55, 20, 55, 90, 44}},
    {-7,
     {822959691, 1871007331, 1419354884, 112231158, 786909589, 1452062818},
     {38, 87, 66, 5, 36, 67, 4, 95}},
    {INT_MIN,
     {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955},
     {72, 81, 76, 55, 20, 55, 90, 44}},
};

TEST(SeededRandom, MatchesTheGoldenDraws) {
    for (const auto& g : kGolden) {
        SeededRandom raw(g.seed);
        for (int v : g.raw)
            EXPECT_EQ(raw.RawDraw(), v) << "seed " << g.seed;
        SeededRandom next(g.seed);
        for (int v : g.next100)
            EXPECT_EQ(next.Next(100), v) << "seed " << g.seed;
    }
}

TEST(SeededRandom, NegativeSeedsDrawLikeTheirMagnitude) {
    SeededRandom a(-1), b(1);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.RawDraw(), b.RawDraw());
}

// The draws are a subtractive lagged sequence: once the first 55 are out, each draw is
// the one 55 before minus the one 34 before, taken into [0, 2147483647). Checked on the
// draws' history, not on a copy of the generator's table and indices; the golden draws above
// pin the table's seeding.
TEST(SeededRandom, LaterDrawsFollowTheLaggedDifferenceOfEarlierOnes) {
    constexpr int64_t kBig = 2147483647;
    const int seeds[] = {0,         3,         -3,         12345,      161803397, 161803398,
                         161803399, 999999999, 1985680249, 2147483646, INT_MAX,   INT_MIN};
    for (int seed : seeds) {
        SeededRandom random(seed);
        std::vector<int64_t> draws;
        for (int i = 0; i < 2000; ++i) {
            const int64_t v = random.RawDraw();
            ASSERT_GE(v, 0);
            ASSERT_LT(v, kBig);
            if (draws.size() >= 55) {
                int64_t expected = draws[draws.size() - 55] - draws[draws.size() - 34];
                if (expected < 0)
                    expected += kBig;
                ASSERT_EQ(v, expected) << "seed " << seed << " draw " << i;
            }
            draws.push_back(v);
        }
    }
}

TEST(SeededRandom, RangesStayInsideTheirBounds) {
    SeededRandom random(7);
    for (int i = 0; i < 5000; ++i) {
        const int v = random.Next(-3, 9);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 9);
        const double s = random.Sample();
        ASSERT_GE(s, 0.0);
        ASSERT_LT(s, 1.0);
    }
    EXPECT_EQ(random.Next(5, 5), 5);
    EXPECT_EQ(random.Next(0), 0);
    // The full int range does not overflow.
    const int wide = random.Next(INT_MIN, INT_MAX);
    EXPECT_LT(wide, INT_MAX);
}

TEST(SeededRandom, ABackwardRangeIsLoggedAndGivesTheLowerBound) {
    testing_support::CapturedLog log;
    SeededRandom random(1);
    EXPECT_EQ(random.Next(10, 3), 10);
    EXPECT_EQ(random.Next(-4), 0);
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
}

}  // namespace
