#pragma once
// Deliver levels: bottles and bag colours written out unit by unit in the
// deliver level files (62 files of 50 lines), and the points where each
// deliver mode's bottles stand. No start path of the game reaches them; they
// are made solvable all the same, with the solver and the game's own pours.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/water_game_play_adapt.h"
#include "puzzle/water_level_data.h"
#include "tools/levels/level_solver.h"

namespace levelgen {

inline constexpr std::string_view kDeliverLevelBundle = "local/config_level_deliver";
inline constexpr std::string_view kDeliverLayoutBundle = "local/config_deliverlayoutconfig_json";
// Its address in the package is Assets/AssetBundles/Local/config/ + this name.
inline constexpr std::string_view kDeliverLayoutAsset = "DeliverLayoutConfig.json";
inline constexpr int kDeliverLinesPerFile = 50;

// The file ids in the order level numbers walk through them.
const std::vector<int>& DeliverFileIds();
std::string DeliverFileName(int fileId);  // 5001levels.txt

// The layouts are the game's records (entry k: play mode 1101 + k), written by its
// writer and read by its reader.
std::string DeliverLayoutsText(const std::vector<game::DeliverLayoutConfig>& layouts);
std::optional<std::vector<game::DeliverLayoutConfig>> ReadDeliverLayouts(std::string_view text);
const std::vector<game::DeliverLayoutConfig>& ShippedDeliverLayouts();

// One line: id|capacity|0|bottles|bags|mode offset.
struct DeliverLine {
    int levelId = 0;
    int capacity = 0;
    std::string bottles;
    std::string bags;
    int modeOffset = 0;  // the play mode is 1100 + this
    bool operator==(const DeliverLine&) const = default;
};
std::string DeliverLineText(const DeliverLine& line);
std::optional<DeliverLine> ParseDeliverLine(std::string_view text);

// The level number a line serves: line j of the k-th file id is level j * 62 + k + 1.
int DeliverLevelNumber(int fileIndex, int line);

// A solvable deliver line for a level number; nothing when no seed tried gives one.
std::optional<DeliverLine> MakeDeliverLine(int levelNumber, int fileId, int line,
                                           const SolveLimits& limits = {});
// Builds, solves and replays a line as the game would set it up.
SolveStatus ProveDeliverLine(const DeliverLine& line,
                             const std::vector<game::DeliverLayoutConfig>& layouts,
                             std::string* error = nullptr);

}  // namespace levelgen
