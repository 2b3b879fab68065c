/*
 * Pins down inclusive bit-range reads and writes, single-bit edits, masks and counts on plain int
 * values. A refused range shows in two ways: in the returned value and in a CapturedLog created
 * before the call.
 */
#include "puzzle/bit_utils.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/captured_log.h"

namespace {

using game::BitUtils;

struct BitsCase {
    int value, from, to, expected;
    bool logs;
};

TEST(BitUtils, GetBitsTakesTheRangeOrLogs) {
    // Both ends are inclusive: bits 1..4 of 0b110110 are 1011. Bit 31 of INT_MIN reads as 1, not
    // -1, so the sign is not spread over the result.
    const BitsCase cases[] = {
        {11, 1, 2, 1, false},   {0b110110, 1, 4, 0b1011, false},
        {-1, 0, 31, -1, false}, {INT_MIN, 31, 31, 1, false},
        {12, 3, 40, 0, true},   {12, -1, 3, 0, true},
        {12, 3, 2, 0, true},    {0x7fffffff, 0, 30, 0x7fffffff, false},
    };
    for (const auto& c : cases) {
        testing_support::CapturedLog log;
        EXPECT_EQ(BitUtils::GetBits(c.value, c.from, c.to), c.expected)
            << c.value << " " << c.from << ".." << c.to;
        // Zero is also a legal field value, so only the log line tells a refused range apart.
        EXPECT_EQ(log.has(engine::LogKind::Error, "No Such Bits:" + std::to_string(c.value)),
                  c.logs);
    }
}

TEST(BitUtils, SetBitsReplacesOnlyTheRange) {
    int value = 0b1111'0000;
    // Bits 2..5 hold 1100 and become 1010; the two bits on either side stay.
    EXPECT_TRUE(BitUtils::SetBits(value, 2, 5, 0b1010));
    EXPECT_EQ(value, 0b1110'1000);
    EXPECT_TRUE(BitUtils::SetBits(value, 0, 1, 0b111));  // field wider than the range
    EXPECT_EQ(value, 0b1110'1011);

    testing_support::CapturedLog log;
    // Bit 32 does not exist in the int, and a refused write must leave the value untouched.
    EXPECT_FALSE(BitUtils::SetBits(value, 4, 32, 1));
    EXPECT_EQ(value, 0b1110'1011);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Invalid range"));
}

TEST(BitUtils, SingleBitsUseTheLowFiveBitsOfTheNumber) {
    int value = 0;
    BitUtils::SetBit(value, 3);
    EXPECT_EQ(value, 8);
    EXPECT_TRUE(BitUtils::TestBit(value, 35));  // 35 & 31 == 3
    BitUtils::ToggleBit(value, 31);
    EXPECT_EQ(value, INT_MIN | 8);
    BitUtils::ClearBit(value, 3);
    EXPECT_EQ(value, INT_MIN);
    EXPECT_FALSE(BitUtils::TestBit(value, 0));
}

TEST(BitUtils, MasksAndCounts) {
    EXPECT_EQ(BitUtils::LowMask(3), 7);
    EXPECT_EQ(BitUtils::LowMask(0), 0);
    EXPECT_EQ(BitUtils::LowMask(-2), 0);
    EXPECT_EQ(BitUtils::LowMask(31), INT_MAX);
    // Shifting a 32-bit int by 32 is undefined in C++, so the full width is an edge case of its
    // own.
    EXPECT_EQ(BitUtils::LowMask(32), -1);
    EXPECT_EQ(BitUtils::HighestBit(0b101100), 0b100000);
    EXPECT_EQ(BitUtils::HighestBit(0), 0);
    EXPECT_EQ(BitUtils::HighestBit(-4), 0);
    EXPECT_EQ(BitUtils::Count(0b101101), 4);
    EXPECT_EQ(BitUtils::Count(0), 0);
    EXPECT_EQ(BitUtils::Count(-1), 0);
}

}  // namespace
