/*
 * Makes, writes, reads back and proves deliver levels. MakeDeliverLine shuffles full bottles of
 * colours from a seed until the solver finds a win that also replays on the game, and
 * ProveDeliverLine repeats that check for a line that was read from text. Both tie a line to its
 * layout through the mode offset, which counts from 1 while the layout list counts from 0. The
 * number of points in the layout fixes the number of bottles, and through it the number of
 * colours.
 */
#include "tools/levels/deliver_levels.h"

#include <algorithm>

#include "framework/json_util.h"
#include "puzzle/level_text.h"
#include "puzzle/seeded_random.h"
#include "tools/levels/level_generator.h"

namespace levelgen {
namespace {

constexpr int kDeliverModes = 10;  // play modes 1101 to 1110
constexpr int kCapacity = 4;
constexpr float kColumnStep = 145.0f;  // (x + 435) / 145 is the column
constexpr float kRowStep = 368.0f * 0.8f;

// Entry k has 8 to 12 points in two or three centred rows. For k = 1 there are 9 points: perRow is
// 5 and step 1.5, so the first row takes columns 0, 1.5, 3, 4.5 and 6, and the second, with 4
// points, starts at (6 - 4.5) / 2 = 0.75.
game::DeliverLayoutConfig MakeLayout(int k) {
    game::DeliverLayoutConfig d;
    d.id = k + 1;
    d.scale = 1;
    d.bigBottleScale = 1;
    const int points = 8 + k % 5;
    const int rows = points <= 10 ? 2 : 3;
    // Rounded up, so the last row is the one that may fall short: 11 points in 3 rows give 4, 4
    // and 3.
    const int perRow = (points + rows - 1) / rows;
    int placed = 0;
    // Rows spread over the seven columns: the layout sizes deliver bottles by the
    // width the points span, and narrow spans make them too wide for the columns.
    const float step = perRow > 1 ? 6.0f / static_cast<float>(perRow - 1) : 0.0f;
    for (int r = 0; r < rows; ++r) {
        const int inRow = std::min(perRow, points - placed);
        const float first = (6.0f - step * static_cast<float>(inRow - 1)) / 2.0f;
        for (int c = 0; c < inRow; ++c) {
            const float column = first + step * static_cast<float>(c);
            // Columns 0 to 6 map to x from -435 to 435. Rows are centred on y = 0 from the top
            // down: 147.2 and -147.2 for two rows, 294.4, 0 and -294.4 for three.
            d.layout.push_back({-435.0f + kColumnStep * column,
                                kRowStep * (static_cast<float>(rows - 1) / 2.0f - r)});
            // Bottles keep the order of their points, so entry n of this list is n.
            d.rearrangedBottleIndexList.push_back(placed + c);
        }
        placed += inRow;
    }
    return d;
}

// Bottles text of a shuffled board: colours in full bottles, two empty ones.
std::string BottlesText(int colours, bool hideBottoms, game::SeededRandom& random) {
    std::vector<int> units;
    for (int c = 0; c < colours; ++c)
        units.insert(units.end(), kCapacity, c);
    const int n = static_cast<int>(units.size());
    // A forward shuffle: each place swaps with itself or a later one, so places already passed
    // stay settled and each colour keeps exactly kCapacity units.
    for (int p = 0; p < n; ++p)
        std::swap(units[p], units[random.Next(p, n)]);
    std::string text;
    for (int b = 0; b < colours; ++b) {
        if (b > 0)
            text += ',';
        for (int u = 0; u < kCapacity; ++u) {
            if (u > 0)
                text += '_';
            text += std::to_string(units[b * kCapacity + u]);
            // Only the first unit of every second bottle gets the suffix: bottle 1 holding 3, 0,
            // 2, 2 is written "3/5_0_2_2".
            if (u == 0 && hideBottoms && b % 2 == 1)
                text += "/5";
        }
    }
    // Each comma opens an empty entry, which gives the two empty bottles: five colours make seven
    // entries.
    return text + ",,";
}

// Every colour appears once, with '$' before each third one and '-' between the others: five
// colours give "8#0-1-2$3-4".
std::string BagsText(int colours) {
    std::string text = "8#";
    for (int c = 0; c < colours; ++c) {
        if (c > 0)
            text += c % 3 == 0 ? '$' : '-';
        text += std::to_string(c);
    }
    return text;
}

}  // namespace

// The position in this list enters every level number, so moving, adding or removing an id changes
// which level a line serves.
const std::vector<int>& DeliverFileIds() {
    static const std::vector<int> ids{
        5001, 5016, 5060, 5003, 5004, 5005, 5006, 5032, 5026, 5066, 5011, 5076, 5017,
        5056, 5031, 5039, 5040, 5048, 5052, 5008, 5010, 5012, 5013, 5024, 5027, 5037,
        5038, 5047, 5049, 5050, 5051, 5054, 5023, 5042, 5022, 5025, 5046, 5028, 5034,
        5035, 5043, 5044, 5045, 5020, 5019, 5015, 5014, 5030, 5033, 5029, 5053, 5041,
        5018, 5036, 5007, 5009, 5021, 5068, 5069, 5070, 5072, 5074};
    return ids;
}

std::string DeliverFileName(int fileId) {
    return std::to_string(fileId) + "levels.txt";
}

int DeliverLevelNumber(int fileIndex, int line) {
    return line * static_cast<int>(DeliverFileIds().size()) + fileIndex + 1;
}

std::string DeliverLayoutsText(const std::vector<game::DeliverLayoutConfig>& layouts) {
    return game::JsonUtil::ToJson(game::DeliverConfigs{layouts});
}

std::optional<std::vector<game::DeliverLayoutConfig>> ReadDeliverLayouts(std::string_view text) {
    std::optional<game::DeliverConfigs> configs =
        game::WaterGamePlayAdapt::ReadDeliverConfigs(text);
    if (!configs)
        return std::nullopt;
    return std::move(configs->conf);
}

const std::vector<game::DeliverLayoutConfig>& ShippedDeliverLayouts() {
    static const std::vector<game::DeliverLayoutConfig> layouts = [] {
        std::vector<game::DeliverLayoutConfig> list;
        for (int k = 0; k < kDeliverModes; ++k)
            list.push_back(MakeLayout(k));
        return list;
    }();
    return layouts;
}

// The third field is written as 0 and skipped by ParseDeliverLine, so no value can be carried
// through it.
std::string DeliverLineText(const DeliverLine& line) {
    return std::to_string(line.levelId) + "|" + std::to_string(line.capacity) + "|0|" +
           line.bottles + "|" + line.bags + "|" + std::to_string(line.modeOffset);
}

std::optional<DeliverLine> ParseDeliverLine(std::string_view text) {
    const auto parts = game::SplitText(text, '|');
    DeliverLine line;
    // Fields beyond the sixth are ignored. Bottles and bags are taken as raw text, so mistakes in
    // them show up only when the level is built.
    if (parts.size() < 6 || !game::ReadWholeNumber(parts[0], line.levelId) ||
        !game::ReadWholeNumber(parts[1], line.capacity) ||
        !game::ReadWholeNumber(parts[5], line.modeOffset))
        return std::nullopt;
    line.bottles = std::string(parts[3]);
    line.bags = std::string(parts[4]);
    return line;
}

SolveStatus ProveDeliverLine(const DeliverLine& line,
                             const std::vector<game::DeliverLayoutConfig>& layouts,
                             std::string* error) {
    const int k = line.modeOffset - 1;
    // Tested before the list is indexed, since the offset may come straight from a file: offset 0
    // would give index -1.
    if (k < 0 || k >= static_cast<int>(layouts.size())) {
        if (error)
            *error = "no deliver layout for mode " + std::to_string(1100 + line.modeOffset);
        return SolveStatus::NotCovered;
    }
    const int places = static_cast<int>(layouts[k].layout.size());
    const game::WaterLevelData level =
        game::WaterLevelData::Deliver(line.levelId, line.capacity, line.bottles, line.bags, places);
    const auto playMode = static_cast<game::GamePlayMode>(1100 + line.modeOffset);
    game::WaterGame game;
    // A bottle count that differs from the number of points would leave a bottle without a place
    // or a point without a bottle, so it is refused even when the setup succeeds.
    if (!SetupGame(game, level, playMode) || static_cast<int>(game.Bottles.size()) != places) {
        if (error)
            *error = "the game does not build the level on its layout";
        return SolveStatus::NotCovered;
    }
    const SolveResult result = Solve(game);
    if (result.status != SolveStatus::Solved) {
        if (error)
            *error = result.error;
        return result.status;
    }
    // A solution counts only if its moves also win on a newly set up game; otherwise the result is
    // GaveUp, not Solved.
    if (!ReplayWins(level, playMode, result.moves, false, error))
        return SolveStatus::GaveUp;
    return SolveStatus::Solved;
}

std::optional<DeliverLine> MakeDeliverLine(int levelNumber, int fileId, int line,
                                           const SolveLimits& limits) {
    DeliverLine out;
    out.levelId = fileId * 10000 + line;
    out.capacity = kCapacity;
    out.modeOffset = 1 + (levelNumber - 1) % kDeliverModes;
    const int places = static_cast<int>(ShippedDeliverLayouts()[out.modeOffset - 1].layout.size());
    // The smallest layout has 8 places, which leaves 5 colours; the largest has 12 and leaves 9.
    const int colours = places - 3;  // two empty bottles and the extra one
    out.bags = BagsText(colours);
    for (int attempt = 0; attempt < 64; ++attempt) {
        // With 64 attempts per level the indices of two levels never meet: level 1 uses 64 to 127,
        // level 2 starts at 128. Repeating a call therefore retries the same boards in the same
        // order.
        game::SeededRandom random(CandidateSeed(1100 + out.modeOffset, levelNumber * 64 + attempt));
        // Levels above 62 are those from the second line of each file on.
        out.bottles = BottlesText(colours, levelNumber > 62, random);
        const game::WaterLevelData level =
            game::WaterLevelData::Deliver(out.levelId, out.capacity, out.bottles, out.bags, places);
        game::WaterGame game;
        // A failed setup ends the search at once; only unsolved or unreplayed boards lead to
        // another shuffle. The limits apply to each attempt, not to all of them together.
        if (!SetupGame(game, level, static_cast<game::GamePlayMode>(1100 + out.modeOffset)))
            return std::nullopt;
        const SolveResult result = Solve(game, limits);
        if (result.status == SolveStatus::Solved &&
            ReplayWins(level, static_cast<game::GamePlayMode>(1100 + out.modeOffset), result.moves))
            return out;
    }
    return std::nullopt;
}

}  // namespace levelgen
