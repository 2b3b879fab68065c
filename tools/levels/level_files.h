#pragma once
// The level texts the game reads: sequence files, the circle file, the resource
// index, library information, library files, layout files and mask layouts,
// written here and nowhere else, so the game's readers can be tested against
// this writer. Each writer has its reader beside it, reading the text the way
// the game does (JSON records through the engine, library lines split at "|"
// and ","). Texts are plain; enciphering belongs to the content build.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/level_config.h"
#include "puzzle/level_records.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/water_level_data.h"

namespace levelgen {

// One text of the level data: its bundle, its asset name and the plain text.
struct ContentFile {
    std::string bundle;
    std::string name;
    std::string text;
};

// Bundle ids and asset names.
inline constexpr std::string_view kSequenceBundle = "remote/pathlevel/specialshape";
inline constexpr std::string_view kSequenceBundleB = "remote/pathlevel/specialshapeb";
inline constexpr std::string_view kCircleFile = "circle_info.txt";
inline constexpr std::string_view kResInfoFile = "res_info.txt";
inline constexpr std::string_view kLibInfoFile = "lib_info.txt";
inline constexpr int kLevelsPerSequenceFile = 100;
std::string LibraryBundleId(int mode);            // remote/pathlevellibrary/mode_481
std::string LibraryFileName(int rate, int mask);  // 80.txt, 45_3.txt
std::string SequenceFileName(int firstLevel);     // 1.txt, 101.txt
std::string LayoutFileName(int mode);             // layout_481.txt
std::string MaskLayoutFileName(int id);           // mask_layout_3.txt
// (rate mod 100) + mode * 100 + mask * 1000000 + 300000.
int LibraryKey(int mode, int rate, int mask);

// "481,80,0": play mode, rate in percent, mask layout id.
struct SequenceLine {
    int mode = 0;
    int rate = 0;
    int mask = 0;
    bool operator==(const SequenceLine&) const = default;
};
std::string SequenceLineText(const SequenceLine& line);
std::optional<SequenceLine> ParseSequenceLine(std::string_view text);

// "12|481,987,0.8" or, with a mask layout, "12|481,987,0.45,3".
struct LibraryLine {
    int levelId = 0;
    int mode = 0;
    int seed = 0;
    float winRate = 0;
    int mask = 0;
    bool operator==(const LibraryLine&) const = default;
};
std::string LibraryLineText(const LibraryLine& line);
std::optional<LibraryLine> ParseLibraryLine(std::string_view text);
// The win rate as written: two decimals, kept inside its class so the class a
// reader computes from the text is the class of the file.
float WrittenWinRate(double measured, int rateClass);

// A sequence or library file: {"levels":[...]}.
std::string LevelListText(const std::vector<std::string>& lines);
std::optional<std::vector<std::string>> ReadLevelList(std::string_view text);

struct CircleInfo {
    int startCircleLevel = 0;
    int endCircleLevel = 0;
    bool operator==(const CircleInfo&) const = default;
};
std::string CircleInfoText(const CircleInfo& info);
std::optional<CircleInfo> ReadCircleInfo(std::string_view text);

// lib_info.txt: {"typeInfo":[{"key":K,"value":N},...]}; the reader adds up
// repeated keys.
std::string LibraryInfoText(const std::vector<game::Pair>& counts);
std::optional<std::map<int, int>> ReadLibraryInfo(std::string_view text);

// res_info.txt, the layout files and the mask layouts are the game's own
// records, written by their to_json and read by their from_json; the readers
// give nothing for a text the game would refuse.
std::string ResInfoText(const game::SpecialResInfo& info);
std::optional<game::SpecialResInfo> ReadResInfo(std::string_view text);
// Several kinds packed one per byte, lowest first; a lone kind as it is.
int PackPuzzleIds(const std::vector<int>& ids);

std::string LayoutConfigText(const game::SpecialLayoutConfig& config);
std::optional<game::SpecialLayoutConfig> ReadLayoutConfig(std::string_view text);

std::string MaskLayoutText(const game::MaskLayout& layout);
std::optional<game::MaskLayout> ReadMaskLayout(std::string_view text);

// Board places of a mode: high bottles, lower bottles and the one extra bottle.
int BoardCount(const game::SpecialModeConfig& config);

// The level record the game makes of a library line of a mode, as its
// special-level creation does: multi-high modes hide layers when the sequence
// line has a mask id; the others take the hidden layers of the line's own mask
// layout (lineMask, none for 0) and keep the sequence line's mask id.
game::WaterLevelData BuildLibraryLevel(const game::SpecialModeConfig& config,
                                       const LibraryLine& line, const game::MaskLayout* lineMask,
                                       int sequenceMask);

}  // namespace levelgen
