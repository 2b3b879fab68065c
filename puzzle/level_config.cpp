/*
 * Turns a level number into a playable level record, and reads the JSON and line texts that decide
 * what it holds. LevelSequence maps the number into the repeating circle, picks the sequence file
 * that covers it and parses its line into play mode, rate and mask. The record readers go through
 * ReadRecord, which turns missing and malformed texts alike into an empty optional.
 * WaterLevelsConfigManager asks the generator held in one process-wide slot and falls back to
 * BuiltInLevel when it gets nothing. The circle takes effect after Renew, and generated main
 * levels after SetSpecialLevelSource.
 */
#include "puzzle/level_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "bundles/res_manager.h"
#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/json_util.h"
#include "framework/text_encrypt_util.h"
#include "puzzle/deliver_level_creator.h"
#include "puzzle/json_fields.h"
#include "puzzle/level_text.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/special_level_creator.h"
#include "puzzle/water_special_level_save_module.h"

namespace game {

void to_json(engine::Json& j, const WaterLevelsConfig& r) {
    j = engine::Json{{"levels", r.levels}};
}
void from_json(const engine::Json& j, WaterLevelsConfig& r) {
    // A wrong shape throws here, so ReadRecord logs it and yields nothing instead of passing on a
    // config with no lines.
    if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array())
        throw JsonParseError("no levels list");
    r.levels = ReadTextList(j, "levels");
}

void to_json(engine::Json& j, const LevelCircleInfo& r) {
    j = engine::Json::object();
    j["startCircleLevel"] = r.startCircleLevel;
    j["endCircleLevel"] = r.endCircleLevel;
}
void from_json(const engine::Json& j, LevelCircleInfo& r) {
    if (!j.is_object())
        throw JsonParseError("circle info is not an object");
    // Missing bounds become 0, which MapIntoCircle treats as no circle.
    r.startCircleLevel = engine::json_get(j, "startCircleLevel", 0);
    r.endCircleLevel = engine::json_get(j, "endCircleLevel", 0);
}

// Sums the values of repeated keys: pairs (348180, 5) and (348180, 3) give a count of 8. dic does
// not follow typeInfo by itself, so call this again after changing the list.
void LibraryInfo::BuildDic() {
    dic.clear();
    for (const Pair& pair : typeInfo)
        dic[pair.key] += pair.value;
}

// Looks up with find, since operator[] would insert missing keys and cannot be used on a const
// map. An unlisted key counts as 0 puzzles.
int LibraryInfo::Count(int key) const {
    auto it = dic.find(key);
    return it == dic.end() ? 0 : it->second;
}

void to_json(engine::Json& j, const LibraryInfo& r) {
    // dic is left out because from_json rebuilds it from typeInfo.
    j = engine::Json{{"typeInfo", r.typeInfo}};
}
void from_json(const engine::Json& j, LibraryInfo& r) {
    if (!j.is_object())
        throw JsonParseError("library info is not an object");
    r.typeInfo = ReadRecordList<Pair>(j, "typeInfo", [](const engine::Json& e) {
        Pair pair;
        from_json(e, pair);
        return pair;
    });
    r.BuildDic();
}

// Peels off base-256 digits, lowest first: 197121 gives 1, 2, 3. A zero between other digits is
// kept, so 65537 gives 1, 0, 1.
std::vector<int> SpecialResInfo::Unpack(int value) {
    std::vector<int> ids;
    // Without this, the loop would push one id 0 for an empty value.
    if (value == 0)
        return ids;
    while (true) {
        ids.push_back(value % DeliverNum);
        // Tested after the push and before the division, so the highest digit is kept and no extra
        // 0 follows it. Both signs are covered, which ends the loop for negative values too.
        if (value > -DeliverNum && value < DeliverNum)
            return ids;
        value /= DeliverNum;
    }
}

// Pairs modes and pzIds by position and ignores the tail of the longer list. When a mode is listed
// twice, the later entry wins in mode2Pzid, while pzSet keeps the ids of both.
void SpecialResInfo::BuildMaps() {
    mode2Pzid.clear();
    pzSet.clear();
    const size_t n = std::min(modes.size(), pzIds.size());
    for (size_t k = 0; k < n; ++k) {
        mode2Pzid[modes[k]] = pzIds[k];
        if (pzIds[k] < DeliverNum) {
            pzSet.insert(pzIds[k]);
        } else {
            for (int id : Unpack(pzIds[k]))
                pzSet.insert(id);
        }
    }
}

// An empty list and nothing mean different things: a mode listed with value 0 gives an empty list,
// an unlisted mode gives nullopt.
std::optional<std::vector<int>> SpecialResInfo::GetPuzzleIds(int mode) const {
    auto it = mode2Pzid.find(mode);
    if (it == mode2Pzid.end())
        return std::nullopt;
    return Unpack(it->second);
}

void to_json(engine::Json& j, const SpecialResInfo& r) {
    j = engine::Json::object();
    j["modes"] = r.modes;
    j["pzIds"] = r.pzIds;
}
void from_json(const engine::Json& j, SpecialResInfo& r) {
    if (!j.is_object())
        throw JsonParseError("resource index is not an object");
    r.modes = ReadIntList(j, "modes");
    r.pzIds = ReadIntList(j, "pzIds");
    // The lookups read the maps and not the two lists, so they must be built before the record is
    // handed out.
    r.BuildMaps();
}

// Reads the first three fields and ignores further ones. The mode number is cast without a check
// against the known play modes, so callers must cope with a mode they have no data for.
std::optional<SequenceLine> ParseSequenceLine(std::string_view text) {
    const auto parts = SplitText(text, ',');
    SequenceLine line;
    int mode = 0;
    if (parts.size() < 3 || !ReadWholeNumber(parts[0], mode) ||
        !ReadWholeNumber(parts[1], line.rate) || !ReadWholeNumber(parts[2], line.mask))
        return std::nullopt;
    // Rate 100 is allowed and becomes 0 in LibraryKey. A negative mask would pull the key down
    // into the range of other keys.
    if (line.rate <= 0 || line.rate > 100 || line.mask < 0)
        return std::nullopt;
    line.mode = static_cast<GamePlayMode>(mode);
    return line;
}

// Splits at the first bar, then at commas: "12|481,987,0.8" gives level id 12, mode 481, seed 987,
// win rate 0.8 and mask 0.
std::optional<LibraryLine> ParseLibraryLine(std::string_view text) {
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos)
        return std::nullopt;
    LibraryLine line;
    if (!ReadWholeNumber(text.substr(0, bar), line.levelId))
        return std::nullopt;
    const auto parts = SplitText(text.substr(bar + 1), ',');
    int mode = 0;
    if (parts.size() < 3 || !ReadWholeNumber(parts[0], mode) ||
        !ReadWholeNumber(parts[1], line.seed))
        return std::nullopt;
    const std::string_view rate = parts[2];
    auto result = std::from_chars(rate.data(), rate.data() + rate.size(), line.winRate);
    // from_chars stops at the first character it can't use, so the end pointer is compared to
    // reject "0.8x". It also accepts "inf" and "nan", which isfinite turns away.
    if (rate.empty() || result.ec != std::errc() || result.ptr != rate.data() + rate.size() ||
        !std::isfinite(line.winRate))
        return std::nullopt;
    // The mask is optional and stays 0 when absent, but one that is present and malformed rejects
    // the whole line.
    if (parts.size() > 3 && !ReadWholeNumber(parts[3], line.mask))
        return std::nullopt;
    line.mode = static_cast<GamePlayMode>(mode);
    return line;
}

// Gives each part its own decimal digits: mode 481, rate 80, mask 0 is 80 + 48100 + 300000 =
// 348180, and mask 3 makes it 3348180. Modes must stay below 10000, or mode * 100 runs into the
// mask's digits.
int LibraryKey(int mode, int rate, int mask) {
    return rate % 100 + mode * 100 + mask * 1000000 + 300000;
}

std::string LibraryBundleId(int mode) {
    return std::string(kLibraryBundlePrefix) + std::to_string(mode);
}

// Mask 0 has no suffix: rate 80 is "80.txt" with mask 0 and "80_3.txt" with mask 3.
std::string LibraryFileName(int rate, int mask) {
    if (mask == 0)
        return std::to_string(rate) + ".txt";
    return std::to_string(rate) + "_" + std::to_string(mask) + ".txt";
}

std::string SequenceFileName(int firstLevel) {
    return std::to_string(firstLevel) + ".txt";
}

LevelTextSource BundleTextSource() {
    return [](const std::string& bundleId, const std::string& asset) -> std::optional<std::string> {
        BundleAsset text = ResManager::LoadAssetByName(bundleId, asset, BundleAssetType::Text);
        if (!text) {
            DebugTool::LogErrorFormat(DebugTag::GamePlay, "Level text missing: {0}/{1}", bundleId,
                                      asset);
            return std::nullopt;
        }
        // A text that fails to decipher is reported like a missing one, so readers have a single
        // failure case to handle.
        try {
            return TextEncryptUtil::DecryptText(text.text());
        } catch (const std::exception& e) {
            DebugTool::LogErrorFormat(DebugTag::GamePlay, "Level text {0}/{1} unreadable: {2}",
                                      bundleId, asset, e.what());
            return std::nullopt;
        }
    };
}

namespace {

// Fetches, parses and checks one record. Exceptions thrown by the record's from_json end here as a
// log entry, so callers test the optional and need no try block of their own. The source must hold
// a callable, because calling an empty std::function throws outside the try.
template <typename T>
std::optional<T> ReadRecord(const LevelTextSource& source, const std::string& bundleId,
                            const std::string& asset) {
    std::optional<std::string> text = source(bundleId, asset);
    // Adds no log entry, as the source is expected to have logged the failure.
    if (!text)
        return std::nullopt;
    try {
        if (auto record = JsonUtil::FromJson<T>(*text))
            return record;
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Level text {0}/{1} is empty", bundleId,
                                  asset);
    } catch (const std::exception& e) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Level text {0}/{1} unreadable: {2}",
                                  bundleId, asset, e.what());
    }
    return std::nullopt;
}

}  // namespace

std::optional<WaterLevelsConfig> ReadLevelsConfig(const LevelTextSource& source,
                                                  const std::string& bundleId,
                                                  const std::string& asset) {
    return ReadRecord<WaterLevelsConfig>(source, bundleId, asset);
}

std::optional<LevelCircleInfo> ReadCircleInfo(const LevelTextSource& source,
                                              const std::string& bundleId) {
    return ReadRecord<LevelCircleInfo>(source, bundleId, std::string(kCircleFileName));
}

std::optional<LibraryInfo> ReadLibraryInfo(const LevelTextSource& source, int mode) {
    auto info =
        ReadRecord<LibraryInfo>(source, LibraryBundleId(mode), std::string(kLibInfoFileName));
    // ReadRecord names just the bundle and asset; this second entry adds the play mode's name.
    if (!info)
        DebugTool::LogError(
            DebugTag::GamePlay,
            "Load Lib_info failed:" + GamePlayModeName(static_cast<GamePlayMode>(mode)) + "_" +
                std::to_string(mode));
    return info;
}

std::optional<SpecialResInfo> ReadResInfo(const LevelTextSource& source,
                                          const std::string& bundleId) {
    return ReadRecord<SpecialResInfo>(source, bundleId, std::string(kResInfoFileName));
}

// Loads nothing. Until Renew runs, circle_ holds zeros and level numbers pass through unmapped.
LevelSequence::LevelSequence(LevelTextSource source, BundleIdSource bundleId)
    : source_(std::move(source)), bundleId_(std::move(bundleId)) {}

// Clearing files_ invalidates the pointers handed out by GetSequenceFile. If the circle file can't
// be read, the default record switches the circle off instead of keeping the previous group's.
void LevelSequence::Renew() {
    files_.clear();
    circle_ = ReadCircleInfo(source_, bundleId_()).value_or(LevelCircleInfo());
}

int LevelSequence::MapIntoCircle(int level) const {
    // A circle that starts before level 1 or ends before it starts is no circle (and
    // only a real one has a length that fits an int).
    if (circle_.startCircleLevel < 1 || circle_.endCircleLevel < circle_.startCircleLevel ||
        level <= circle_.endCircleLevel)
        return level;
    // The -1 makes the first level past the end land on the start. With a circle of 101 to 300
    // (length 200), level 301 gives 101, level 500 gives 101 + 199 = 300, and 501 gives 101 again.
    return circle_.startCircleLevel + (level - circle_.endCircleLevel - 1) % circle_.Length();
}

// The returned pointer stays valid while more files are added, since map nodes don't move, but not
// past the next Renew.
const WaterLevelsConfig* LevelSequence::GetSequenceFile(int firstLevel) {
    if (auto it = files_.find(firstLevel); it != files_.end())
        return &it->second;
    // The bundle id is asked for at each cache miss, so a group change without Renew would mix
    // files of two groups in one cache.
    auto file = ReadLevelsConfig(source_, bundleId_(), SequenceFileName(firstLevel));
    if (!file)
        return nullptr;  // not cached: a later download may bring it
    return &files_.emplace(firstLevel, std::move(*file)).first->second;
}

// Levels count from 1 and entries from 0: level 250 outside a circle has entry 249 % 100 = 49, so
// its file starts at level 201 and is "201.txt".
std::optional<SequenceLine> LevelSequence::GetSequenceLine(int level) {
    // Also keeps the remainder below from turning negative and indexing before the list.
    if (level < 1)
        return std::nullopt;
    const int mapped = MapIntoCircle(level);
    const int entry = (mapped - 1) % kLevelsPerSequenceFile;
    const WaterLevelsConfig* file = GetSequenceFile(mapped - entry);
    if (!file) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Sequence of level {0} missing: {1}", level,
                                  SequenceFileName(mapped - entry));
        return std::nullopt;
    }
    // A file may hold fewer than 100 lines, so the index is checked against its real size.
    if (entry >= static_cast<int>(file->levels.size())) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Sequence of level {0} has no entry {1}",
                                  level, entry);
        return std::nullopt;
    }
    auto line = ParseSequenceLine(file->levels[entry]);
    if (!line)
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Sequence line of level {0} is bad: {1}",
                                  level, file->levels[entry]);
    return line;
}

namespace {

// A function-local static exists from its first use, whatever the order in which other globals are
// set up. It is null until a generator is registered.
std::unique_ptr<ISpecialLevelSource>& Source() {
    static std::unique_ptr<ISpecialLevelSource> source;
    return source;
}

// Falls back to 0 on an exception, so a missing build number can't stop a level from being made.
int BuildNumber() {
    try {
        return GameVersionSettings::GetBuildNumber();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::GamePlay, std::string("GetBuildNumber:") + e.what());
        return 0;
    }
}

}  // namespace

// Counts steps of 5 percent, adds a half and truncates: 0.43 is 8.6 steps, 9.1 after adding, so 9
// * 5 = 45. Truncation rounds down just for values from 0 up, so the rate must not be negative.
int WaterLevelsConfigManager::GetWinRateClass(float winRate) {
    return static_cast<int>(static_cast<double>(winRate * 100.0f / 5.0f) + 0.5) * 5;
}

// Colours cycle with the level number: levels 1 to 4 have 3, 4, 5 and 6, and level 5 has 3 again.
// Numbers below 1 get the colours of level 1.
WaterLevelData WaterLevelsConfigManager::BuiltInLevel(int level) {
    // Three to six colours with two empty bottles: always playable, never the same twice running.
    const int colours = 3 + (std::max(level, 1) - 1) % 4;
    return WaterLevelData::RandomPlain(level, level, 4, colours, colours, 2, 4, 0, 1.0f, false,
                                       SpecialRule());
}

// Not a plain read: each level the generator delivers advances a saved play count, so asking twice
// for the same number can give different boards.
WaterLevelData WaterLevelsConfigManager::GetMainLevel(int level, GamePlayMode& playMode) {
    // Set first, so the built-in path leaves Normal and not the caller's old value.
    playMode = GamePlayMode::Normal;
    std::optional<SpecialLevel> made;
    if (Source())
        made = Source()->CreateLevel(level);
    WaterLevelData record;
    if (made) {
        record = std::move(made->record);
        playMode = made->playMode;
        // Uses the key the generator reports, since that is the count its choice was based on.
        PuzzleModules::SpecialLevelSave().AddPlayCount(made->libraryKey, 1);
    } else {
        DebugTool::LogWarningFormat(DebugTag::GamePlay, "Level {0}: no level data, built-in level",
                                    level);
        record = BuiltInLevel(level);
    }
    // Stamped after both branches, so built-in and generated records carry the same build number
    // and requested level.
    record.game_start_version = BuildNumber();
    record.level_index = level;
    return record;
}

// Works without a registered generator, because deliver levels have their own creator. No play
// count is touched here.
WaterLevelData WaterLevelsConfigManager::GetDeliverLevel(int level, GamePlayMode& playMode) {
    playMode = GamePlayMode::Normal;
    WaterLevelData record;
    if (auto made = WaterDeliverDataCreator().CreateLevel(level)) {
        record = std::move(made->first);
        playMode = made->second;
    } else {
        DebugTool::LogWarningFormat(DebugTag::GamePlay,
                                    "Deliver level {0}: no level data, built-in level", level);
        record = BuiltInLevel(level);
    }
    record.game_start_version = BuildNumber();
    record.level_index = level;
    return record;
}

WaterLevelData WaterLevelsConfigManager::GetModeTestLevel(GamePlayMode mode, int maskLayoutId) {
    constexpr int kTestLevelIndex = 2;
    // Serves as both id and seed, so a mode gives the same seed at each call: mode 481 uses 481 +
    // 2778 = 3259.
    const int id = static_cast<int>(mode) + 2778;
    WaterLevelData record;
    if (const SpecialModeConfig* config = GamePlayConst::GetSpecialModeConfig(mode)) {
        // Stays empty when the mode has no layout with this id; the level is then built without
        // mask bits.
        std::vector<int> bits;
        if (auto layout = GamePlayConst::GetMaskLayout(mode, maskLayoutId))
            bits = std::move(layout->maskBits);
        record = BuildSpecialLevel(*config, id, id, 1.0f, bits, 0);
    } else {
        DebugTool::LogWarningFormat(DebugTag::GamePlay,
                                    "Mode test level {0}: no special configuration, built-in level",
                                    GamePlayModeName(mode));
        record = BuiltInLevel(kTestLevelIndex);
    }
    record.game_start_version = BuildNumber();
    record.level_index = kTestLevelIndex;
    return record;
}

// Does nothing without a generator, as built-in levels need no preparation.
void WaterLevelsConfigManager::PrepareLevels(int firstLevel, int count) {
    if (Source())
        Source()->PrepareModes(firstLevel, count);
}

bool WaterLevelsConfigManager::IsResourceReady(GamePlayMode mode, int rate, int mask) {
    return !Source() || Source()->IsResourceReady(mode, rate, mask);
}

// Takes ownership and destroys the previous generator, so pointers from SpecialLevelSource must
// not be kept across this call. Passing null goes back to built-in main levels.
void WaterLevelsConfigManager::SetSpecialLevelSource(std::unique_ptr<ISpecialLevelSource> source) {
    Source() = std::move(source);
}

ISpecialLevelSource* WaterLevelsConfigManager::SpecialLevelSource() {
    return Source().get();
}

void WaterLevelsConfigManager::Reset() {
    Source().reset();
}

}  // namespace game
