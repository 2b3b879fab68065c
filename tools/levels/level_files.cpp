#include "tools/levels/level_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/json.h"
#include "puzzle/json_fields.h"
#include "puzzle/level_text.h"

namespace levelgen {
namespace {

using engine::Json;

std::optional<Json> ParseObject(std::string_view text) {
    std::optional<Json> json = engine::parse_json(text);
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

std::vector<float> ReadFloatList(const Json& object, std::string_view key) {
    std::vector<float> out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    for (const auto& element : *it) {
        if (element.is_number())
            out.push_back(element.get<float>());
    }
    return out;
}

Json FloatList(const std::vector<float>& values) {
    Json list = Json::array();
    for (float v : values)
        list.push_back(game::FloatToJson(v));
    return list;
}

Json ColourJson(const Rgba& c) {
    Json j = Json::object();
    j["r"] = game::FloatToJson(c.r);
    j["g"] = game::FloatToJson(c.g);
    j["b"] = game::FloatToJson(c.b);
    j["a"] = game::FloatToJson(c.a);
    return j;
}

Rgba ReadColour(const Json& object, std::string_view key) {
    Rgba c;
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return c;
    c.r = engine::json_get(*it, "r", 0.0f);
    c.g = engine::json_get(*it, "g", 0.0f);
    c.b = engine::json_get(*it, "b", 0.0f);
    c.a = engine::json_get(*it, "a", 0.0f);
    return c;
}

bool ReadInt(std::string_view text, int& value) {
    return game::ReadWholeNumber(text, value);
}

}  // namespace

std::string LibraryBundleId(int mode) {
    return "remote/pathlevellibrary/mode_" + std::to_string(mode);
}

std::string LibraryFileName(int rate, int mask) {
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
    if (parts.size() < 3 || !ReadInt(parts[0], line.mode) || !ReadInt(parts[1], line.rate) ||
        !ReadInt(parts[2], line.mask))
        return std::nullopt;
    return line;
}

float WrittenWinRate(double measured, int rateClass) {
    const double centre = rateClass / 100.0;
    const double low = std::max(0.0, centre - 0.02);
    const double high = std::min(1.0, centre + 0.02);
    const double kept = std::clamp(std::round(measured * 100.0) / 100.0, low, high);
    return static_cast<float>(std::round(kept * 100.0) / 100.0);
}

std::string LibraryLineText(const LibraryLine& line) {
    char rate[32];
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
    if (result.ec != std::errc() || result.ptr != rate.data() + rate.size())
        return std::nullopt;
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
    info.startCircleLevel = engine::json_get(*json, "startCircleLevel", 0);
    info.endCircleLevel = engine::json_get(*json, "endCircleLevel", 0);
    return info;
}

std::string LibraryInfoText(const std::vector<game::Pair>& counts) {
    Json j = Json::object();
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
    return dic;
}

std::string ResInfoText(const ResInfo& info) {
    Json j = Json::object();
    j["modes"] = info.modes;
    j["pzIds"] = info.pzIds;
    return engine::dump_json(j);
}

std::optional<ResInfo> ReadResInfo(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    if (!json)
        return std::nullopt;
    ResInfo info;
    info.modes = game::ReadIntList(*json, "modes");
    info.pzIds = game::ReadIntList(*json, "pzIds");
    return info;
}

int PackPuzzleIds(const std::vector<int>& ids) {
    if (ids.size() == 1)
        return ids[0];
    int value = 0;
    for (size_t i = ids.size(); i-- > 0;)
        value = value * 256 + ids[i];
    return value;
}

std::vector<int> UnpackPuzzleIds(int value) {
    std::vector<int> ids;
    if (value == 0)
        return ids;
    while (true) {
        ids.push_back(value % 256);
        if (value > -256 && value < 256)
            return ids;
        value /= 256;
    }
}

int ModeConfig::SpecialBottleColorId() const {
    for (size_t k = 0; k < ColorGroup.size(); ++k) {
        if (HighCapacity == ColorGroup[k] * LowCapacity)
            return static_cast<int>(k);
    }
    return 0;
}

int ModeConfig::BoardCount() const {
    const int highs = isMultiHigh ? static_cast<int>(multiHighBegin.size()) : HighBottleCount;
    return highs + LowCount + 1;
}

std::string LayoutConfigText(const LayoutConfig& config) {
    const LayoutInfo& l = config.layoutInfo;
    Json layout = Json::object();
    layout["rowsCount"] = game::FloatToJson(l.rowsCount);
    layout["colsCount"] = game::FloatToJson(l.colsCount);
    layout["extraScale"] = game::FloatToJson(l.extraScale);
    layout["xOffset"] = game::FloatToJson(l.xOffset);
    layout["yOffset"] = game::FloatToJson(l.yOffset);
    layout["xPoses"] = FloatList(l.xPoses);
    layout["yPoses"] = FloatList(l.yPoses);
    layout["multiHighScale"] = FloatList(l.multiHighScale);

    const ModeConfig& m = config.modeConfig;
    Json mode = Json::object();
    mode["HighCapacity"] = m.HighCapacity;
    mode["HighBottleCount"] = m.HighBottleCount;
    mode["HighBegin"] = m.HighBegin;
    mode["TargetIndex"] = m.TargetIndex;
    mode["BackOffset"] = game::FloatToJson(m.BackOffset);
    mode["pzID"] = m.pzID;
    mode["SpecifyColor"] = ColourJson(m.SpecifyColor);
    mode["SpecifyLightColor"] = ColourJson(m.SpecifyLightColor);
    mode["LowCapacity"] = m.LowCapacity;
    mode["LowCount"] = m.LowCount;
    mode["ColorGroup"] = m.ColorGroup;
    mode["isMultiHigh"] = m.isMultiHigh;
    mode["multiHighTargetColors"] = m.multiHighTargetColors;
    mode["multiHighCapacity"] = m.multiHighCapacity;
    mode["multiHighBegin"] = m.multiHighBegin;
    mode["multiHighTargetIndex"] = m.multiHighTargetIndex;
    mode["multiHighBackOffset"] = m.multiHighBackOffset;
    mode["multiHighPzId"] = m.multiHighPzId;

    Json j = Json::object();
    j["mode"] = config.mode;
    j["layoutInfo"] = std::move(layout);
    j["modeConfig"] = std::move(mode);
    return engine::dump_json(j);
}

std::optional<LayoutConfig> ReadLayoutConfig(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    if (!json)
        return std::nullopt;
    LayoutConfig config;
    config.mode = engine::json_get(*json, "mode", 0);
    if (auto it = json->find("layoutInfo"); it != json->end() && it->is_object()) {
        LayoutInfo& l = config.layoutInfo;
        l.rowsCount = engine::json_get(*it, "rowsCount", 0.0f);
        l.colsCount = engine::json_get(*it, "colsCount", 0.0f);
        l.extraScale = engine::json_get(*it, "extraScale", 1.0f);
        l.xOffset = engine::json_get(*it, "xOffset", 0.0f);
        l.yOffset = engine::json_get(*it, "yOffset", 0.0f);
        l.xPoses = ReadFloatList(*it, "xPoses");
        l.yPoses = ReadFloatList(*it, "yPoses");
        l.multiHighScale = ReadFloatList(*it, "multiHighScale");
    }
    if (auto it = json->find("modeConfig"); it != json->end() && it->is_object()) {
        ModeConfig& m = config.modeConfig;
        m.HighCapacity = engine::json_get(*it, "HighCapacity", 0);
        m.HighBottleCount = engine::json_get(*it, "HighBottleCount", 0);
        m.HighBegin = engine::json_get(*it, "HighBegin", 0);
        m.TargetIndex = engine::json_get(*it, "TargetIndex", 0);
        m.BackOffset = engine::json_get(*it, "BackOffset", 2.0f);
        m.pzID = engine::json_get(*it, "pzID", 104);
        m.SpecifyColor = ReadColour(*it, "SpecifyColor");
        m.SpecifyLightColor = ReadColour(*it, "SpecifyLightColor");
        m.LowCapacity = engine::json_get(*it, "LowCapacity", 0);
        m.LowCount = engine::json_get(*it, "LowCount", 0);
        m.ColorGroup = game::ReadIntList(*it, "ColorGroup");
        m.isMultiHigh = engine::json_get(*it, "isMultiHigh", false);
        m.multiHighTargetColors = game::ReadIntList(*it, "multiHighTargetColors");
        m.multiHighCapacity = game::ReadIntList(*it, "multiHighCapacity");
        m.multiHighBegin = game::ReadIntList(*it, "multiHighBegin");
        m.multiHighTargetIndex = game::ReadIntList(*it, "multiHighTargetIndex");
        m.multiHighBackOffset = game::ReadIntList(*it, "multiHighBackOffset");
        m.multiHighPzId = game::ReadIntList(*it, "multiHighPzId");
    }
    return config;
}

std::string MaskLayoutText(const MaskLayout& layout) {
    Json j = Json::object();
    j["maskBits"] = layout.maskBits;
    return engine::dump_json(j);
}

std::optional<MaskLayout> ReadMaskLayout(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    if (!json)
        return std::nullopt;
    MaskLayout layout;
    layout.maskBits = game::ReadIntList(*json, "maskBits");
    return layout;
}

game::WaterLevelData BuildLibraryLevel(const ModeConfig& config, const LibraryLine& line,
                                       const MaskLayout* lineMask, int sequenceMask) {
    if (config.isMultiHigh) {
        return game::WaterLevelData::MultiHigh(
            line.levelId, line.seed, config.multiHighBegin, config.multiHighCapacity,
            config.multiHighTargetColors, config.multiHighTargetIndex, config.LowCapacity,
            config.LowCount, sequenceMask != 0, line.winRate, config.ColorGroup);
    }
    return game::WaterLevelData::SingleHigh(
        line.levelId, line.seed, config.HighCapacity, config.HighBottleCount, config.HighBegin,
        config.LowCapacity, config.LowCount, line.winRate, config.ColorGroup,
        config.SpecialBottleColorId(), config.TargetIndex,
        lineMask ? lineMask->maskBits : std::vector<int>{}, sequenceMask);
}

}  // namespace levelgen
