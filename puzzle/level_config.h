#pragma once
// Where main levels come from. A level sequence names, for every level number,
// its play mode, difficulty (rate) and mask layout; a library per play mode
// holds ready puzzles (seeds) per difficulty. This header has the records of
// those texts, their readers, the sequence with its circle and cache, and the
// static entry through which the game module asks for a level. Whenever no
// level can be had from the data, a built-in level is used (logged), so a main
// level always exists. Every text comes enciphered from a bundle.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json.h"
#include "puzzle/game_modes.h"
#include "puzzle/level_records.h"
#include "puzzle/water_level_data.h"

namespace game {

inline constexpr std::string_view kSequenceBundleId = "remote/pathlevel/specialshape";
inline constexpr std::string_view kSequenceBundleIdB = "remote/pathlevel/specialshapeb";
inline constexpr std::string_view kLibraryBundlePrefix = "remote/pathlevellibrary/mode_";
inline constexpr std::string_view kCircleFileName = "circle_info.txt";
inline constexpr std::string_view kLibInfoFileName = "lib_info.txt";
inline constexpr std::string_view kResInfoFileName = "res_info.txt";
inline constexpr int kLevelsPerSequenceFile = 100;

// A sequence or library file: one line per entry.
struct WaterLevelsConfig {
    std::vector<std::string> levels;
};
void to_json(engine::Json& j, const WaterLevelsConfig& r);
void from_json(const engine::Json& j, WaterLevelsConfig& r);

struct LevelCircleInfo {
    int startCircleLevel = 0;
    int endCircleLevel = 0;
    int Length() const { return endCircleLevel - startCircleLevel + 1; }
};
void to_json(engine::Json& j, const LevelCircleInfo& r);
void from_json(const engine::Json& j, LevelCircleInfo& r);

struct LibraryInfo {
    std::vector<Pair> typeInfo;
    std::map<int, int> dic;  // library key to puzzle count; built by BuildDic
    void BuildDic();
    int Count(int key) const;
};
void to_json(engine::Json& j, const LibraryInfo& r);
void from_json(const engine::Json& j, LibraryInfo& r);

// Which bottle kinds each special play mode uses: one kind below 256, or
// several packed one per byte, lowest first.
struct SpecialResInfo {
    static constexpr int DeliverNum = 256;
    std::vector<int> modes;
    std::vector<int> pzIds;
    std::map<int, int> mode2Pzid;  // built by BuildMaps
    std::set<int> pzSet;
    void BuildMaps();
    // Nothing when the index does not list the mode.
    std::optional<std::vector<int>> GetPuzzleIds(int mode) const;
    static std::vector<int> Unpack(int value);
};
void to_json(engine::Json& j, const SpecialResInfo& r);
void from_json(const engine::Json& j, SpecialResInfo& r);

// "481,80,0": play mode, rate in percent, mask layout id.
struct SequenceLine {
    GamePlayMode mode = GamePlayMode::Normal;
    int rate = 0;
    int mask = 0;
    bool operator==(const SequenceLine&) const = default;
};
// Nothing for fewer than three numbers or a rate outside 1..100 (rate 0 would
// share its library key with rate 100).
std::optional<SequenceLine> ParseSequenceLine(std::string_view text);

// "12|481,987,0.8[,3]": level id, play mode, seed, win rate, mask layout id.
struct LibraryLine {
    int levelId = 0;
    GamePlayMode mode = GamePlayMode::Normal;
    int seed = 0;
    float winRate = 0;
    int mask = 0;
    bool operator==(const LibraryLine&) const = default;
};
std::optional<LibraryLine> ParseLibraryLine(std::string_view text);

// (rate mod 100) + mode * 100 + mask * 1000000 + 300000.
int LibraryKey(int mode, int rate, int mask);
std::string LibraryBundleId(int mode);
std::string LibraryFileName(int rate, int mask);
std::string SequenceFileName(int firstLevel);

// Reads one deciphered text asset; nothing when the bundle, the asset or the
// cipher fails (each failure logged).
using LevelTextSource = std::function<std::optional<std::string>(const std::string& bundleId,
                                                                 const std::string& asset)>;
// Through the resource manager and the text cipher.
LevelTextSource BundleTextSource();

// The readers of the files above: nothing (logged) for a missing text or one
// that is not the record.
std::optional<WaterLevelsConfig> ReadLevelsConfig(const LevelTextSource& source,
                                                  const std::string& bundleId,
                                                  const std::string& asset);
std::optional<LevelCircleInfo> ReadCircleInfo(const LevelTextSource& source,
                                              const std::string& bundleId);
std::optional<LibraryInfo> ReadLibraryInfo(const LevelTextSource& source, int mode);
std::optional<SpecialResInfo> ReadResInfo(const LevelTextSource& source,
                                          const std::string& bundleId);

// The level sequence of the current experiment group: sequence files cached by
// their first level, level numbers past the circle's end mapped back into it.
class LevelSequence {
public:
    using BundleIdSource = std::function<std::string()>;
    LevelSequence(LevelTextSource source, BundleIdSource bundleId);

    // Reloads the circle file and empties the cache (start, or a group change).
    void Renew();
    const LevelCircleInfo& Circle() const { return circle_; }
    int MapIntoCircle(int level) const;
    // Nothing (logged) when the file or its entry is missing or the line is bad.
    std::optional<SequenceLine> GetSequenceLine(int level);
    const WaterLevelsConfig* GetSequenceFile(int firstLevel);

private:
    LevelTextSource source_;
    BundleIdSource bundleId_;
    LevelCircleInfo circle_;
    std::map<int, WaterLevelsConfig> files_;
};

// A main level as the generator made it.
struct SpecialLevel {
    WaterLevelData record;
    GamePlayMode playMode = GamePlayMode::Normal;
    // The library key whose play count chose the line; that count is the one
    // to advance, or the next level of the difficulty replays the board.
    int libraryKey = 0;
};

// The generator of special levels, registered by the layer that has their
// configuration; without one every main level is a built-in level.
class ISpecialLevelSource {
public:
    virtual ~ISpecialLevelSource() = default;
    // Nothing when no level can be built for this level number.
    virtual std::optional<SpecialLevel> CreateLevel(int level) = 0;
    virtual bool IsResourceReady(GamePlayMode mode, int rate, int mask) = 0;
    virtual void PrepareModes(int firstLevel, int count) = 0;
    // The experiment group at the special-level module's start.
    virtual void Init(int /*variant*/) {}
    // Whether the mode's library information is loaded; dropped after a new download.
    virtual bool HasLibrary(GamePlayMode /*mode*/) const { return false; }
    virtual void RemoveLibrary(GamePlayMode /*mode*/) {}
};

class WaterLevelsConfigManager {
public:
    // The level record of main level L and its play mode; never fails.
    static WaterLevelData GetMainLevel(int level, GamePlayMode& playMode);
    // The record of deliver level L and its deliver play mode; a built-in
    // level (logged, play mode Normal) when the deliver data has none.
    static WaterLevelData GetDeliverLevel(int level, GamePlayMode& playMode);
    // A level of play mode m with mask layout k made straight from the mode's
    // special configuration (id and seed m + 2778, win rate 1), for trying a
    // layout out; a built-in level (logged) when the mode has no configuration.
    static WaterLevelData GetModeTestLevel(GamePlayMode mode, int maskLayoutId);
    // The nearest multiple of 5 percent, halves up: 0.43 and 0.425 give 45, 0.42 gives 40,
    // 0 gives 0. The level tool keys its libraries by the same classes.
    static int GetWinRateClass(float winRate);
    static void PrepareLevels(int firstLevel, int count);
    // True without a generator: nothing downloaded is needed then.
    static bool IsResourceReady(GamePlayMode mode, int rate, int mask);
    // A plain level made from the level number alone, for when the data has none.
    static WaterLevelData BuiltInLevel(int level);

    static void SetSpecialLevelSource(std::unique_ptr<ISpecialLevelSource> source);
    static ISpecialLevelSource* SpecialLevelSource();
    static void Reset();
};

}  // namespace game
