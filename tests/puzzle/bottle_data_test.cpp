/*
 * Builds bottles from small unit lists and checks what they answer about colour runs, hidden
 * units, room and locks, then how adding, removing and pouring change them. Units are listed
 * bottom first, and bit i of the mask hides unit i. Height and capacity are separate numbers:
 * completeness is measured against the height, room against the capacity. The unit list and the
 * per-colour counts describe the same contents, so changes have to keep both in step.
 */
#include "puzzle/bottle_data.h"

#include <gtest/gtest.h>

#include "support/captured_log.h"

namespace {

using game::BottleData;

// Passes one number as both height and capacity, so all the room is open. Tests that need locked
// room call the constructor themselves.
BottleData Bottle(std::vector<int> units, int capacity = 4, int mask = 0) {
    return BottleData(0, mask, capacity, capacity, units, false, {}, -1, false);
}

TEST(BottleData, ConstructorCountsColoursAndSetsTheColourLock) {
    BottleData b(3, 0b1, 4, 4, {1, 2, 2}, true, {7}, 5, true);
    EXPECT_EQ(b.index, 3);
    EXPECT_EQ(b.colorCountDic, (std::map<int, int>{{1, 1}, {2, 2}}));
    EXPECT_TRUE(b.isLimitUnlockColor);
    EXPECT_TRUE(b.isLimitMoveable);
    EXPECT_TRUE(b.isRequireNeighborFinish);
    EXPECT_EQ(b.uncoverTargetColor, -1);
    EXPECT_EQ(b.uncoverRemainingCount, 0);
    EXPECT_FALSE(b.isPacked);
    // With an empty list and -1 in place of {7} and 5, the colour lock stays off.
    EXPECT_FALSE(BottleData(0, 0, 4, 4, {}, false, {}, -1, false).isLimitUnlockColor);
}

TEST(BottleData, ReadOnlyPropertiesOfASmallTable) {
    struct Case {
        std::vector<int> units;
        int mask, top, topCount, movable, sorts, topMask;
        bool full, single;
    };
    // An empty bottle reports -1 as its top colour, because 0 is a usable colour. For {2, 2, 2}
    // with mask 0b010 the run is 3, but only the unit above hidden unit 1 can move, giving 1. The
    // top mask keeps its bits in place: 0b010, not shifted down to the start of the run.
    const Case cases[] = {
        {{}, 0, -1, 0, 0, 0, 0, false, false},
        {{1, 2, 2}, 0, 2, 2, 2, 2, 0, false, false},
        {{2, 2, 2, 2}, 0, 2, 4, 4, 1, 0, true, true},
        // Hidden units count in the run but stop the movable part.
        {{2, 2, 2}, 0b010, 2, 3, 1, 1, 0b010, false, false},
        {{1, 2, 2}, 0b100, 2, 2, 0, 2, 0b100, false, false},
        // Bits below the run are not part of the top mask.
        {{1, 2, 2}, 0b001, 2, 2, 2, 2, 0, false, false},
    };
    for (const auto& c : cases) {
        const BottleData b = Bottle(c.units, 4, c.mask);
        SCOPED_TRACE(b.ToString());
        EXPECT_EQ(b.TopColor(), c.top);
        EXPECT_EQ(b.TopColorCount(), c.topCount);
        EXPECT_EQ(b.MovableTopCount(), c.movable);
        EXPECT_EQ(b.ColorSortCount(), c.sorts);
        EXPECT_EQ(b.TopMaskBit(), c.topMask);
        EXPECT_EQ(b.IsFull(), c.full);
        EXPECT_EQ(b.IsFullAndSingleColor(), c.single);
        EXPECT_EQ(b.IsEmpty(), c.units.empty());
    }
}

TEST(BottleData, CompleteNeedsFullOneColourVisibleAndAllowed) {
    EXPECT_TRUE(Bottle({3, 3, 3, 3}).IsComplete());
    EXPECT_FALSE(Bottle({3, 3, 3}).IsComplete());
    // One hidden unit at the very bottom is enough to refuse completion, even though all four
    // colours match.
    EXPECT_FALSE(Bottle({3, 3, 3, 3}, 4, 0b1).IsComplete());
    BottleData notAllowed = Bottle({3, 3, 3, 3});
    notAllowed.SetCanComplete(false);
    EXPECT_FALSE(notAllowed.IsComplete());
    BottleData skipped = Bottle({3, 3, 3, 3});
    skipped.skippedColors = {5, 3};
    EXPECT_FALSE(skipped.IsComplete());
    // Complete counts against the height, not the room.
    BottleData locked(0, 0, 4, 0, {3, 3, 3, 3}, false, {}, -1, false);
    EXPECT_TRUE(locked.IsComplete());
}

TEST(BottleData, RoomComesFromCapacity) {
    // Height 4 with capacity 0 is neither full nor open, so a false IsFull does not mean that a
    // pour fits.
    BottleData extra = BottleData::CreateEmpty(5, 4, 0);
    EXPECT_FALSE(extra.IsFull());
    EXPECT_FALSE(extra.HasEmptyCapacity());
    EXPECT_FALSE(extra.IsCanPourIn());
    EXPECT_TRUE(extra.HasLockedCapacity());
    EXPECT_EQ(extra.EmptyCount(), 0);
    // Capacity is a plain field, and the room follows it at once: 4 places minus 0 units gives 4.
    extra.capacity = 4;
    EXPECT_TRUE(extra.IsCanPourIn());
    EXPECT_EQ(extra.EmptyCount(), 4);
}

TEST(BottleData, LocksBlockGivingAndTaking) {
    struct Case {
        const char* name;
        void (*lock)(BottleData&);
        bool out, in;
    };
    // Being immovable blocks giving only, while the other locks block both directions. The cover
    // lock depends on its counter: 2 blocks, 0 does not.
    const Case cases[] = {
        {"none", [](BottleData&) {}, true, true},
        {"immovable", [](BottleData& b) { b.isLimitMoveable = true; }, false, true},
        {"neighbour", [](BottleData& b) { b.isRequireNeighborFinish = true; }, false, false},
        {"colour", [](BottleData& b) { b.isLimitUnlockColor = true; }, false, false},
        {"covered", [](BottleData& b) { b.uncoverRemainingCount = 2; }, false, false},
        {"uncovered", [](BottleData& b) { b.uncoverRemainingCount = 0; }, true, true},
    };
    for (const auto& c : cases) {
        // Two units in four places allow pouring both ways, so a refusal below can come only from
        // the lock.
        BottleData b = Bottle({1, 2});
        c.lock(b);
        EXPECT_EQ(b.IsCanPourOut(), c.out) << c.name;
        EXPECT_EQ(b.IsCanPourIn(), c.in) << c.name;
    }
}

TEST(BottleData, SameColourToCompleteAsksForAnOpenVisibleOneColourBottle) {
    EXPECT_TRUE(Bottle({2, 2}).CanPourInSameColor2Complete());
    EXPECT_FALSE(Bottle({1, 2}).CanPourInSameColor2Complete());
    EXPECT_FALSE(Bottle({2, 2}, 4, 0b1).CanPourInSameColor2Complete());
    EXPECT_FALSE(Bottle({}).CanPourInSameColor2Complete());
    // There is still room for one unit here, but capacity 3 is below height 4, so the bottle could
    // not be completed.
    BottleData partlyOpen(0, 0, 4, 3, {2, 2}, false, {}, -1, false);
    EXPECT_FALSE(partlyOpen.CanPourInSameColor2Complete());
}

TEST(BottleData, ZeroUnitsNeverLeaveAColourBehind) {
    BottleData empty = Bottle({});
    empty.AddColor(6, 0);
    EXPECT_EQ(empty.ColorSortCount(), 0);
    EXPECT_FALSE(empty.CanPourInSameColor2Complete());
    // A later fill with another colour can still complete.
    empty.AddColor(2, 4);
    EXPECT_TRUE(empty.IsComplete());
}

TEST(BottleData, RemoveTopKeepsCountsRight) {
    BottleData b = Bottle({1, 2, 2});
    // Removing the last unit of colour 2 must also remove its entry from the counts, not leave it
    // at 0.
    EXPECT_TRUE(b.RemoveTop(2));
    EXPECT_EQ(b.colorList, std::vector<int>{1});
    EXPECT_EQ(b.colorCountDic, (std::map<int, int>{{1, 1}}));
    // Only one unit is left, so asking for two fails as a whole and takes nothing.
    EXPECT_FALSE(b.RemoveTop(2));
    EXPECT_EQ(b.colorList, std::vector<int>{1});
    EXPECT_TRUE(b.RemoveTop(1));
    EXPECT_FALSE(b.RemoveTop(1));
    EXPECT_TRUE(b.colorCountDic.empty());
}

TEST(BottleData, PourFromMovesTheSourcesTopColour) {
    BottleData source = Bottle({1, 3, 3});
    BottleData target = Bottle({3});
    EXPECT_TRUE(target.PourFrom(source, 2));
    EXPECT_EQ(target.colorList, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(source.colorList, std::vector<int>{1});
    EXPECT_EQ(target.colorCountDic.at(3), 3);
}

TEST(BottleData, TopMaskBitAboveBit31IsLoggedAndEmpty) {
    // Unit 0 has colour 9 and units 1 to 33 have colour 0, so the top run ends beyond the last
    // mask bit.
    std::vector<int> units(34, 0);
    units[0] = 9;
    BottleData tall(0, 0b10, 40, 40, units, false, {}, -1, false);
    testing_support::CapturedLog log;
    // The run would need mask bits 1..33, which is refused; the logged 2 is the mask value 0b10.
    // Counting movable units still works: 33 down to 2 makes 32.
    EXPECT_EQ(tall.TopMaskBit(), 0);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "No Such Bits:2"));
    // Positions above 31 have no mask bit; the count stops at the hidden unit 1.
    EXPECT_EQ(tall.MovableTopCount(), 32);
}

TEST(BottleData, TextShowsTheUnitsBottomFirst) {
    // Each number is followed by a space, the last one included.
    EXPECT_EQ(Bottle({4, 0, 12}).ToString(), "bottle:4 0 12 ");
    EXPECT_EQ(Bottle({}).ToString(), "bottle:");
}

}  // namespace
