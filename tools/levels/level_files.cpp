/*
 * Turns the level records into the texts the game loads and back again. Small line formats are put
 * together and split by hand, while layouts, masks and resource information go through the game's
 * own JSON conversions. Readers answer text they cannot use with nullopt, so a caller can tell a
 * bad file from an empty one. At the end BuildLibraryLevel joins a parsed library line with its
 * mode's configuration into the level the game plays.
 */
#include "tools/levels/level_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/json.h"
#include "framework/json_util.h"
#include "puzzle/json_fields.h"
#include "puzzle/level_text.h"
#include "puzzle/special_level_creator.h"

namespace levelgen {
namespace {

using engine::Json;

std::optional<Json> ParseObject(std::string_view text) {
    std::optional<Json> json = engine::parse_json(text);
    // Valid JSON that is a list or a bare value is refused too, since the callers look fields up
    // by name.
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

// Nothing for a text the game's reader refuses (not JSON, or not of the record's shape).
template <typename T>
std::optional<T> ReadRecord(std::string_view text) {
    try {
        return game::JsonUtil::FromJson<T>(text);
    } catch (const game::JsonParseError&) {
        // Only the reader's own parse error becomes nullopt; any other exception passes on to the
        // caller.
        return std::nullopt;
    }
}

bool ReadInt(std::string_view text, int& value) {
    return game::ReadWholeNumber(text, value);
}

}  // namespace

std::string LibraryBundleId(int mode) {
    return "remote/pathlevellibrary/mode_" + std::to_string(mode);
}

std::string LibraryFileName(int rate, int mask) {
    // Mask 0 stands for no mask layout and leaves no suffix, so "80_0.txt" is never produced.
    if (mask == 0)
        return std::to_string(rate) + ".txt";
    return std::to_string(rate) + "_" + std::to_string(mask) + ".txt";
}

std::string SequenceFileName(int firstLevel) {
    return std::to_string(firstLevel) + ".txt";
}

std::string LayoutFileName(int mode) {
    return "layout_" + std::to_string(mode) + ".txt";
}

std::string MaskLayoutFileName(int id) {
    return "mask_layout_" + std::to_string(id) + ".txt";
}

// Mode 481 at rate 80 gives 80 + 48100 + 300000 = 348180, and with rate 45 and mask 3 it gives
// 3348145. Rates 0 and 100 share a key, and modes must stay below 10000 or they run into the
// mask's digits.
int LibraryKey(int mode, int rate, int mask) {
    return rate % 100 + mode * 100 + mask * 1000000 + 300000;
}

std::string SequenceLineText(const SequenceLine& line) {
    return std::to_string(line.mode) + "," + std::to_string(line.rate) + "," +
           std::to_string(line.mask);
}

std::optional<SequenceLine> ParseSequenceLine(std::string_view text) {
    const auto parts = game::SplitText(text, ',');
    SequenceLine line;
    // Fields after the third are ignored, but a missing or unreadable one among the first three
    // refuses the whole line.
    if (parts.size() < 3 || !ReadInt(parts[0], line.mode) || !ReadInt(parts[1], line.rate) ||
        !ReadInt(parts[2], line.mask))
        return std::nullopt;
    return line;
}

float WrittenWinRate(double measured, int rateClass) {
    const double centre = rateClass / 100.0;
    // A class covers 2.5 points to either side, so staying within 2 keeps a two-decimal rate off
    // its borders: class 45 allows 0.43 to 0.47, and a measured 0.425 is written as 0.43. The
    // outer limits keep classes 0 and 100 between 0 and 1.
    const double low = std::max(0.0, centre - 0.02);
    const double high = std::min(1.0, centre + 0.02);
    const double kept = std::clamp(std::round(measured * 100.0) / 100.0, low, high);
    // Rounded again because adding or subtracting 0.02 can leave a limit slightly off two
    // decimals.
    return static_cast<float>(std::round(kept * 100.0) / 100.0);
}

std::string LibraryLineText(const LibraryLine& line) {
    char rate[32];
    // Gives the shortest text that reads back as the same float, whatever the locale: 0.8 and not
    // 0.800000012. It writes no terminating zero, so the end pointer marks the length.
    auto end = std::to_chars(rate, rate + sizeof(rate), line.winRate).ptr;
    std::string text = std::to_string(line.levelId) + "|" + std::to_string(line.mode) + "," +
                       std::to_string(line.seed) + "," + std::string(rate, end);
    if (line.mask != 0)
        text += "," + std::to_string(line.mask);
    return text;
}

std::optional<LibraryLine> ParseLibraryLine(std::string_view text) {
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos)
        return std::nullopt;
    LibraryLine line;
    if (!ReadInt(text.substr(0, bar), line.levelId))
        return std::nullopt;
    const auto parts = game::SplitText(text.substr(bar + 1), ',');
    if (parts.size() < 3 || !ReadInt(parts[0], line.mode) || !ReadInt(parts[1], line.seed))
        return std::nullopt;
    const std::string_view rate = parts[2];
    auto result = std::from_chars(rate.data(), rate.data() + rate.size(), line.winRate);
    // The number must fill its whole field, so "0.8x" is refused and not read as 0.8.
    if (result.ec != std::errc() || result.ptr != rate.data() + rate.size())
        return std::nullopt;
    // Without a fourth field the mask stays 0, which matches what LibraryLineText leaves out; a
    // fourth field that is not a number refuses the line.
    if (parts.size() >= 4 && !ReadInt(parts[3], line.mask))
        return std::nullopt;
    return line;
}

std::string LevelListText(const std::vector<std::string>& lines) {
    Json j = Json::object();
    j["levels"] = lines;
    return engine::dump_json(j);
}

std::optional<std::vector<std::string>> ReadLevelList(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    // Tested here so that a missing list gives nullopt while "levels":[] gives an empty list.
    if (!json || !json->contains("levels") || !(*json)["levels"].is_array())
        return std::nullopt;
    return game::ReadTextList(*json, "levels");
}

std::string CircleInfoText(const CircleInfo& info) {
    Json j = Json::object();
    j["startCircleLevel"] = info.startCircleLevel;
    j["endCircleLevel"] = info.endCircleLevel;
    return engine::dump_json(j);
}

std::optional<CircleInfo> ReadCircleInfo(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    if (!json)
        return std::nullopt;
    CircleInfo info;
    // An absent field reads as 0, so an empty object gives a result and not nullopt.
    info.startCircleLevel = engine::json_get(*json, "startCircleLevel", 0);
    info.endCircleLevel = engine::json_get(*json, "endCircleLevel", 0);
    return info;
}

std::string LibraryInfoText(const std::vector<game::Pair>& counts) {
    Json j = Json::object();
    // Created before the loop so that empty counts are still written as an empty list.
    j["typeInfo"] = Json::array();
    for (const game::Pair& pair : counts)
        j["typeInfo"].push_back(Json(pair));
    return engine::dump_json(j);
}

std::optional<std::map<int, int>> ReadLibraryInfo(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    if (!json)
        return std::nullopt;
    std::map<int, int> dic;
    for (const game::Pair& pair : game::ReadRecordList<game::Pair>(
             *json, "typeInfo", [](const Json& e) { return e.get<game::Pair>(); }))
        dic[pair.key] += pair.value;
    // A new key starts at 0, so two entries for one key with 3 and 4 give 7.
    return dic;
}

std::string ResInfoText(const game::SpecialResInfo& info) {
    return game::JsonUtil::ToJson(info);
}

std::optional<game::SpecialResInfo> ReadResInfo(std::string_view text) {
    return ReadRecord<game::SpecialResInfo>(text);
}

// Ids 104 and 105 give 105 * 256 + 104 = 26984, and no ids give 0. When several are packed each
// must lie in 0 to 255, and an int holds four only if the last is below 128.
int PackPuzzleIds(const std::vector<int>& ids) {
    if (ids.size() == 1)
        return ids[0];
    int value = 0;
    // Goes from the last id to the first so that the first ends in the lowest byte; the test
    // before the decrement stops the unsigned index at 0.
    for (size_t i = ids.size(); i-- > 0;)
        value = value * 256 + ids[i];
    return value;
}

int BoardCount(const game::SpecialModeConfig& config) {
    // Multi-high modes list one start per high bottle, so the list's length replaces
    // HighBottleCount.
    const int highs = config.isMultiHigh ? static_cast<int>(config.multiHighBegin.size())
                                         : config.HighBottleCount;
    return highs + config.LowCount + 1;
}

std::string LayoutConfigText(const game::SpecialLayoutConfig& config) {
    return game::JsonUtil::ToJson(config);
}

std::optional<game::SpecialLayoutConfig> ReadLayoutConfig(std::string_view text) {
    return ReadRecord<game::SpecialLayoutConfig>(text);
}

std::string MaskLayoutText(const game::MaskLayout& layout) {
    return game::JsonUtil::ToJson(layout);
}

std::optional<game::MaskLayout> ReadMaskLayout(std::string_view text) {
    return ReadRecord<game::MaskLayout>(text);
}

// Neither line.mask nor line.mode is looked at here: the caller must pass the layout that
// line.mask names, or null for 0, and the configuration of the line's mode.
game::WaterLevelData BuildLibraryLevel(const game::SpecialModeConfig& config,
                                       const LibraryLine& line, const game::MaskLayout* lineMask,
                                       int sequenceMask) {
    // A multi-high mode gets no mask bits even when a layout is passed; the sequence mask is
    // handed on in both cases.
    return game::BuildSpecialLevel(
        config, line.levelId, line.seed, line.winRate,
        lineMask && !config.isMultiHigh ? lineMask->maskBits : std::vector<int>{}, sequenceMask);
}

}  // namespace levelgen
