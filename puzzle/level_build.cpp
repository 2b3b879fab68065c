// BuildGame and its builders: how a level record becomes the bottles (and bags)
// of the water game. Every builder first checks that the record stays within
// the limits of a board; a record outside them is refused rather than built.

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "framework/debug_tool.h"
#include "puzzle/bit_utils.h"
#include "puzzle/level_text.h"
#include "puzzle/seeded_random.h"
#include "puzzle/water_game.h"
#include "puzzle/water_level_data.h"

namespace game {
namespace {

using Bottles = std::vector<BottleData>;

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

bool HasNegative(const std::vector<int>& cells, size_t from = 0) {
    return std::any_of(cells.begin() + std::min(from, cells.size()), cells.end(),
                       [](int c) { return c < 0; });
}

// Adds up to `limit` cells from `cursor` on while cells remain.
void Fill(BottleData& bottle, const std::vector<int>& cells, size_t& cursor, int limit) {
    // The cursor belongs to the caller, so each call goes on where the last one stopped; once the
    // cells run out, later bottles stay partly filled or empty.
    for (int n = 0; n < limit && cursor < cells.size(); ++n)
        bottle.AddColor(cells[cursor++], 1);
}

}  // namespace

// The first flag that is set picks the builder: deliver, then multi-high, then high, else plain. A
// builder returns an empty string on success or the reason for refusal. It fills a local list that
// reaches the game only after the checks have passed; a refusal leaves the game without bottles or
// bags.
bool WaterLevelData::BuildGame(WaterGame& game) {
    game.BagsRemaining.clear();
    game.Bags.clear();
    Bottles bottles;
    std::string refusal;
    std::vector<int> deliverCells;
    if (isDeliverGame)
        refusal = BuildDeliverBottles(bottles, deliverCells);
    else if (isMultiSpecialShapeGame)
        refusal = BuildMultiHighBottles(bottles);
    else if (isHighImmovableGame)
        refusal = BuildHighBottles(bottles);
    else
        refusal = BuildPlainBottles(bottles);
    if (refusal.empty()) {
        // Extra bottles are appended one by one when the level is set up; a
        // damaged save or layout asking for millions would never finish.
        const int64_t built = static_cast<int64_t>(bottles.size());
        // A deliver level grows to its layout's size: 10 bottles built and a layout of 14 make 4
        // extras. The 64-bit values keep the subtraction from overflowing.
        const int64_t extras =
            isDeliverGame ? int64_t{playModeLayoutBottleCount} - built : int64_t{adBottleCount};
        if (extras > MaxBottles - built)
            refusal = "extra bottles beyond the board";
    }
    if (!refusal.empty()) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "BuildGame: level {0} refused: {1}", level_id,
                                  refusal);
        game.Bottles.clear();
        return false;
    }
    game.Bottles = std::move(bottles);
    if (isDeliverGame) {
        // The deliver build appends the units it reads, again on every rebuild.
        total_colors.insert(total_colors.end(), deliverCells.begin(), deliverCells.end());
        adBottleCount = playModeLayoutBottleCount - static_cast<int>(game.Bottles.size());
        BuildDeliverBags(game);
    }
    return true;
}

std::string WaterLevelData::BuildPlainBottles(Bottles& bottles) const {
    const int puzzle = PuzzleBottleCount();
    const int total = TotalBottleCount();
    if (!InRange(bottle_capacity, 1, MaxCapacity))
        return "bottle capacity";
    if (!InRange(empty_bottle_capacity, 0, MaxCapacity))
        return "empty bottle capacity";
    if (!InRange(empty_bottle_count, 0, MaxBottles) || total > MaxBottles)
        return "bottle count";

    // A copy, because ApplySpecialRule inserts empty cells into it. The rule must run before the
    // filling, since each insertion shifts the cells behind it.
    std::vector<int> cells = total_colors;
    for (int i = 0; i < total; ++i) {
        const int height = i < puzzle ? bottle_capacity : empty_bottle_capacity;
        bottles.push_back(BottleData::CreateEmpty(i, height, height));
    }
    if (auto r = ApplySpecialRule(cells, bottles); !r.empty())
        return r;

    size_t b = 0;
    for (size_t p = 0; p < cells.size(); ++p) {
        // A negative cell uses up a position without adding a unit. With capacity 4 the bottle
        // changes after positions 3, 7 and 11, so cells -1, 1, 1, 0 leave bottle 0 with three
        // units.
        if (cells[p] >= 0) {
            if (b >= bottles.size())
                return "more cells than bottles";
            if (bottles[b].TotalColorCount() >= bottles[b].max_capacity)
                return "cells overfill bottle " + std::to_string(b);
            bottles[b].AddColor(cells[p], 1);
        }
        if (p > 0 && static_cast<int>(p % bottle_capacity) == bottle_capacity - 1)
            ++b;
    }
    for (auto& bottle : bottles) {
        // At least one unit of a filled bottle stays out of the count: four units with a
        // mask_count of 5 give m = 3.
        const int m = std::min(bottle.TotalColorCount() - 1, mask_count);
        bottle.maskBit = BitUtils::LowMask(m);
    }
    // Must follow the filling, as it looks at the colours each bottle holds.
    ApplyUnlockColors(bottles);
    return {};
}

std::string WaterLevelData::ApplySpecialRule(std::vector<int>& cells, Bottles& bottles) const {
    const int puzzle = PuzzleBottleCount();
    const int total = static_cast<int>(bottles.size());
    const auto inBoard = [total](int i) { return i >= 0 && i < total; };
    const auto allInBoard = [&](const std::vector<int>& list) {
        return std::all_of(list.begin(), list.end(), inBoard);
    };
    // The lists are checked before anything is changed, because the loops below and
    // ApplyUnlockColors index bottles with these numbers directly.
    if (!allInBoard(specialRule.IList()) || !allInBoard(specialRule.NList()) ||
        !allInBoard(specialRule.CList()))
        return "special rule names a bottle outside the board";
    // ApplyUnlockColors draws below colorCount and divides by it, so zero must not get there.
    if (!specialRule.CList().empty() && colorCount <= 0)
        return "unlock colours without colours";

    // PMask packs one bottle number into every four bits, read from the low end. With capacity 4
    // and at least three puzzle bottles, 0x21 inserts -1 at cell 4 for bottle 1, then at cell 8
    // for bottle 2; the second position counts the cell just inserted, so the order matters. The
    // loop stops when only zero bits are left, so bottle 0 is seen only below a non-zero digit.
    for (uint32_t mask = specialRule.PMask(); mask != 0; mask >>= 4) {
        const int n = static_cast<int>(mask & 0xF);
        const int64_t at = n < puzzle ? int64_t{n} * bottle_capacity
                                      : int64_t{puzzle} * bottle_capacity +
                                            int64_t{empty_bottle_capacity} * (n - puzzle);
        if (at > static_cast<int64_t>(cells.size()))
            return "empty cell beyond the cells";
        cells.insert(cells.begin() + at, -1);
    }
    for (int i : specialRule.IList())
        bottles[i].isLimitMoveable = true;
    for (int i : specialRule.NList())
        bottles[i].isRequireNeighborFinish = true;
    return {};
}

void WaterLevelData::ApplyUnlockColors(Bottles& bottles) const {
    // Starting again from the record's randSeed lets a rebuild repeat its picks. Each CList entry
    // takes one draw, so the list order affects the result.
    SeededRandom random(randSeed);
    for (int i : specialRule.CList()) {
        const int first = random.Next(0, colorCount);
        int c = first;
        // Looks for a colour the bottle does not hold, going round from the drawn one. With five
        // colours, a draw of 3 and a bottle holding 3 and 4, c goes 3, 4, 0 and stops. When the
        // bottle holds every colour, the walk returns to first and keeps it.
        while (bottles[i].HasColor(c)) {
            c = (c + 1) % colorCount;
            if (c == first)
                break;
        }
        // Only the colour is written; the lock flag keeps its value.
        bottles[i].unlockColorId = c;
    }
}

// The cell list starts with high_begin cells for each high bottle; the rest goes into the ordinary
// ones that empty_bottle_count counts. Unlike in the plain build, no cell may be negative.
std::string WaterLevelData::BuildHighBottles(Bottles& bottles) const {
    const int64_t highUnits = int64_t{high_bottle_count} * high_begin;
    if (!InRange(bottle_capacity, 1, MaxCapacity) || !InRange(high_begin, 0, bottle_capacity))
        return "high bottle height";
    if (!InRange(empty_bottle_capacity, 0, MaxCapacity))
        return "empty bottle capacity";
    if (!InRange(high_bottle_count, 0, MaxBottles) || !InRange(empty_bottle_count, 0, MaxBottles) ||
        high_bottle_count + empty_bottle_count > MaxBottles)
        return "bottle count";
    if (highUnits > static_cast<int64_t>(total_colors.size()) || HasNegative(total_colors))
        return "cells do not fill the high bottles";
    // Two high bottles with 3 units each and two ordinary ones of height 4 have room for 6 + 8 =
    // 14 cells. A 15th is refused, since Fill would leave it out without notice.
    const int64_t room = highUnits + int64_t{empty_bottle_count} * empty_bottle_capacity;
    if (static_cast<int64_t>(total_colors.size()) > room)
        return "more cells than bottles";

    size_t c = 0;
    for (int b = 0; b < high_bottle_count; ++b) {
        BottleData bottle = BottleData::CreateEmpty(b, bottle_capacity, bottle_capacity);
        bottle.isLimitMoveable = true;
        Fill(bottle, total_colors, c, high_begin);
        bottles.push_back(std::move(bottle));
    }
    for (int i = 0; i < empty_bottle_count; ++i) {
        BottleData bottle = BottleData::CreateEmpty(high_bottle_count + i, empty_bottle_capacity,
                                                    empty_bottle_capacity);
        if (isSpecialShapeGame) {
            bottle.skippedColors = {specialSkippedColor};
        } else {
            for (int colour = 0; colour < high_bottle_count; ++colour)
                bottle.skippedColors.push_back(colour);
        }
        Fill(bottle, total_colors, c, empty_bottle_capacity);
        bottles.push_back(std::move(bottle));
    }
    const int count = static_cast<int>(bottles.size());
    // High bottles are built first, so bottle 0 has to change places to reach targetIndex. The
    // swap carries the index fields along, hence both are set again. This comes before the masks
    // because maskBits goes by final position.
    if (isSpecialShapeGame && targetIndex > 0 && targetIndex < count) {
        std::swap(bottles[0], bottles[targetIndex]);
        bottles[0].index = 0;
        bottles[targetIndex].index = targetIndex;
    }
    for (int p = 0; p < count; ++p) {
        BottleData& bottle = bottles[p];
        bottle.maskBit = 0;
        // Four units pass 2 as the last argument. Bottles with fewer than two units keep 0, as
        // that bound would be negative, and so do the high ones.
        if (p < static_cast<int>(maskBits.size()) && !bottle.isLimitMoveable &&
            bottle.TotalColorCount() > 1)
            bottle.maskBit = BitUtils::GetBits(maskBits[p], 0, bottle.TotalColorCount() - 2);
    }
    return {};
}

// Entry k of the four lists describes one high bottle. Its units come from its target colour and
// start height, not from total_colors, whose first highUnits cells are only skipped. High bottles
// are placed by index first, and the ordinary ones take the gaps.
std::string WaterLevelData::BuildMultiHighBottles(Bottles& bottles) const {
    const size_t highs = multy_high_begin.size();
    if (multy_high_bottle_capacity.size() != highs || multy_high_target_color.size() != highs ||
        multy_high_target_index.size() != highs)
        return "high bottle lists differ in length";
    if (!InRange(empty_bottle_count, 0, MaxBottles) ||
        static_cast<int64_t>(highs) + empty_bottle_count > MaxBottles)
        return "bottle count";
    if (!InRange(empty_bottle_capacity, 0, MaxCapacity))
        return "empty bottle capacity";
    const int places = static_cast<int>(highs) + empty_bottle_count;
    std::set<int> taken;
    int64_t highUnits = 0;
    for (size_t k = 0; k < highs; ++k) {
        const int index = multy_high_target_index[k];
        // Distinct indices inside the board guarantee that every place holds a bottle when the
        // board is emptied at the end.
        if (index < 0 || index >= places || !taken.insert(index).second)
            return "high bottle index";
        if (!InRange(multy_high_bottle_capacity[k], 1, MaxCapacity) ||
            !InRange(multy_high_begin[k], 0, multy_high_bottle_capacity[k]))
            return "high bottle height";
        if (multy_high_target_color[k] < 0)
            return "high bottle colour";
        highUnits += multy_high_begin[k];
    }
    const int64_t cells = static_cast<int64_t>(total_colors.size());
    // Cells before highUnits are never placed, so they are not tested for negatives.
    if (highUnits > cells || HasNegative(total_colors, static_cast<size_t>(highUnits)))
        return "cells do not fill the high bottles";
    if (cells > highUnits + int64_t{empty_bottle_count} * empty_bottle_capacity)
        return "more cells than bottles";

    std::vector<std::optional<BottleData>> board(places);
    for (size_t k = 0; k < highs; ++k) {
        const int index = multy_high_target_index[k];
        const int height = multy_high_bottle_capacity[k];
        BottleData bottle = BottleData::CreateEmpty(index, height, height);
        bottle.isLimitMoveable = true;
        bottle.AddColor(multy_high_target_color[k], multy_high_begin[k]);
        board[index] = std::move(bottle);
    }
    size_t c = static_cast<size_t>(highUnits);
    int m = mask_count;
    int free = 0;
    for (int i = 0; i < empty_bottle_count; ++i) {
        // Cannot run off the board: places is the high bottles plus the ordinary ones, so a free
        // place is left for each pass. With a high bottle at 1 of three places, the ordinary ones
        // go to 0 and 2.
        while (board[free])
            ++free;
        const int place = free++;
        BottleData bottle =
            BottleData::CreateEmpty(place, empty_bottle_capacity, empty_bottle_capacity);
        bottle.skippedColors = multy_high_target_color;
        Fill(bottle, total_colors, c, empty_bottle_capacity);
        // m only shrinks and carries over: from 3, a bottle with two units lowers it to 1, and a
        // four-unit bottle after it gets 1 as well.
        if (bottle.TotalColorCount() - 1 < m)
            m = std::max(0, bottle.TotalColorCount() - 1);
        // The number itself is the bit set: 3 hides positions 0 and 1.
        bottle.maskBit = m;
        board[place] = std::move(bottle);
    }
    for (auto& place : board)
        bottles.push_back(std::move(*place));
    return {};
}

// Commas separate bottles, underscores separate units, and a cover follows #. For 1_2/5_2#7-3-1
// the bottle holds colours 1, 2, 2, has one hidden unit, a remaining count of 3 and target colour
// 1. An empty part becomes an empty bottle. The colours also go into cells, which BuildGame adds
// to the record only once the build is accepted.
std::string WaterLevelData::BuildDeliverBottles(Bottles& bottles, std::vector<int>& cells) const {
    if (!InRange(bottle_capacity, 1, MaxCapacity))
        return "bottle capacity";
    const auto parts = SplitText(deliver_bottle_data, ',');
    if (parts.size() > static_cast<size_t>(MaxBottles))
        return "bottle count";
    for (size_t k = 0; k < parts.size(); ++k) {
        BottleData bottle =
            BottleData::CreateEmpty(static_cast<int>(k), bottle_capacity, bottle_capacity);
        const std::string_view part = parts[k];
        if (!part.empty()) {
            const size_t hash = part.find('#');
            const std::string_view units = part.substr(0, hash);
            int hidden = 0;
            for (auto unit : SplitText(units, '_')) {
                const size_t slash = unit.find('/');
                int colour = 0;
                // A unit whose colour is not a number is skipped and takes no room.
                if (!ReadWholeNumber(unit.substr(0, slash), colour))
                    continue;
                if (colour < 0)
                    return "negative colour";
                if (bottle.TotalColorCount() >= bottle_capacity)
                    return "units overfill bottle " + std::to_string(k);
                bottle.AddColor(colour, 1);
                cells.push_back(colour);
                if (slash != std::string_view::npos && unit.substr(slash + 1) == "5")
                    ++hidden;
            }
            // Only the number of units marked /5 counts here, not where they stand in the bottle.
            bottle.maskBit = BitUtils::LowMask(hidden);
            if (hash != std::string_view::npos) {
                const auto cover = SplitText(part.substr(hash + 1), '-');
                int count = 0;
                // Kind 6 has a count only, so its target stays -1; kind 7 may name a colour as
                // well. A cover that fails this test is ignored, with a warning when its kind is
                // longer than one character.
                if (cover[0].size() == 1 && (cover[0] == "6" || cover[0] == "7") &&
                    cover.size() >= 2 && ReadWholeNumber(cover[1], count)) {
                    bottle.uncoverRemainingCount = count;
                    int target = -1;
                    if (cover[0] == "7" && cover.size() >= 3 &&
                        !ReadWholeNumber(cover[2], target)) {
                        DebugTool::LogWarningFormat(DebugTag::GamePlay,
                                                    "Deliver level {0}: bad cover colour in {1}",
                                                    level_id, part);
                        target = -1;
                    }
                    bottle.uncoverTargetColor = target;
                } else if (cover[0].size() > 1) {
                    DebugTool::LogWarningFormat(
                        DebugTag::GamePlay, "Deliver level {0}: bad cover in {1}", level_id, part);
                }
            }
        }
        bottles.push_back(std::move(bottle));
    }
    return {};
}

// Bags come in groups: 8#1-2$3-4 holds 1, 2 and then 3, 4. An unexpected first piece is only
// logged and the groups are still read; text without # gives no bags.
void WaterLevelData::BuildDeliverBags(WaterGame& game) const {
    const auto pieces = SplitText(deliver_bag_data, '#');
    if (pieces[0] != "8") {
        DebugTool::LogErrorFormat(
            DebugTag::GamePlay, "Unexpected bag_id in deliver test level, expected 8 but got: {0}",
            pieces[0]);
    }
    if (pieces.size() >= 2) {
        for (auto group : SplitText(pieces[1], '$')) {
            if (group.empty())
                continue;
            std::vector<int> colours;
            for (auto id : SplitText(group, '-')) {
                int colour = 0;
                if (ReadWholeNumber(id, colour))
                    colours.push_back(colour);
            }
            // Shuffles inside the group only, so the order of the groups holds: 2, 1, 3, 4 can
            // come out, 3, 1, 2, 4 cannot.
            ShuffleList(colours);
            game.BagsRemaining.insert(game.BagsRemaining.end(), colours.begin(), colours.end());
        }
    }
    game.SetValidBagCount(2);
    // The visible bags are read from the front of BagsRemaining and are not taken out of it here.
    for (int i = 0; i < game.GetVisibleCount(); ++i)
        game.Bags.emplace_back(i, game.BagsRemaining[i], true);
}

}  // namespace game
