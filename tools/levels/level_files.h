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

#include "puzzle/level_records.h"
#include "puzzle/water_level_data.h"

namespace levelgen {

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

// res_info.txt: the play modes and, parallel to them, their bottle kinds: one
// kind below 256, or several packed one per byte, lowest first.
struct ResInfo {
    std::vector<int> modes;
    std::vector<int> pzIds;
    bool operator==(const ResInfo&) const = default;
};
std::string ResInfoText(const ResInfo& info);
std::optional<ResInfo> ReadResInfo(std::string_view text);
int PackPuzzleIds(const std::vector<int>& ids);
std::vector<int> UnpackPuzzleIds(int value);

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// The special configuration of a play mode: how its boards are built.
struct ModeConfig {
    int HighCapacity = 0;
    int HighBottleCount = 0;
    int HighBegin = 0;
    int TargetIndex = 0;
    float BackOffset = 2.0f;
    int pzID = 104;
    Rgba SpecifyColor;
    Rgba SpecifyLightColor;
    int LowCapacity = 0;
    int LowCount = 0;
    std::vector<int> ColorGroup;  // bottles' worth of each colour
    bool isMultiHigh = false;
    std::vector<int> multiHighTargetColors;
    std::vector<int> multiHighCapacity;
    std::vector<int> multiHighBegin;
    std::vector<int> multiHighTargetIndex;
    std::vector<int> multiHighBackOffset;
    std::vector<int> multiHighPzId;

    // The first colour whose units exactly fill the high bottle; 0 for none.
    int SpecialBottleColorId() const;
    // Board places: high bottles, lower bottles and the one extra bottle.
    int BoardCount() const;
    bool operator==(const ModeConfig&) const = default;
};

// Where each board index stands: columns and rows in bottle slots.
struct LayoutInfo {
    float rowsCount = 0;
    float colsCount = 0;
    float extraScale = 1;
    float xOffset = 0;
    float yOffset = 0;
    std::vector<float> xPoses;
    std::vector<float> yPoses;
    std::vector<float> multiHighScale;
    bool operator==(const LayoutInfo&) const = default;
};

struct LayoutConfig {
    int mode = 0;
    LayoutInfo layoutInfo;
    ModeConfig modeConfig;
    bool operator==(const LayoutConfig&) const = default;
};
std::string LayoutConfigText(const LayoutConfig& config);
std::optional<LayoutConfig> ReadLayoutConfig(std::string_view text);

struct MaskLayout {
    std::vector<int> maskBits;  // per board index
    bool operator==(const MaskLayout&) const = default;
};
std::string MaskLayoutText(const MaskLayout& layout);
std::optional<MaskLayout> ReadMaskLayout(std::string_view text);

// The level record the game makes of a library line of a mode, as its
// special-level creation does: multi-high modes hide layers when the sequence
// line has a mask id; the others take the hidden layers of the line's own mask
// layout (lineMask, none for 0) and keep the sequence line's mask id.
game::WaterLevelData BuildLibraryLevel(const ModeConfig& config, const LibraryLine& line,
                                       const MaskLayout* lineMask, int sequenceMask);

}  // namespace levelgen
