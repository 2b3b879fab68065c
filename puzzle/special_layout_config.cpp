/*
 * Loads the resource index, the layout files and the mask layouts of the special modes from text
 * sources, and converts their records to and from JSON. One process-wide State holds the sources,
 * the index and the layouts parsed so far. The index is filled by Init or ReloadResInfo, so puzzle
 * id lookups depend on one of them having run. A layout is loaded on the first request for its
 * mode and then kept, while a mask layout is read again on each request. A text that is missing or
 * cannot be parsed is logged and yields no record.
 */
#include "puzzle/special_layout_config.h"

#include <exception>

#include "bundles/download_manager.h"
#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "puzzle/json_fields.h"
#include "puzzle/water_special_level_save_module.h"

namespace game {
namespace {

// A missing key or a value that is not an array gives an empty list. Entries that are not numbers
// are dropped and the later ones move down, so [1, "x", 3] becomes {1, 3} and positions no longer
// match the file.
std::vector<float> ReadFloats(const engine::Json& object, std::string_view key) {
    std::vector<float> out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    for (const auto& element : *it)
        if (element.is_number())
            out.push_back(element.get<float>());
    return out;
}

engine::Json FloatsJson(const std::vector<float>& values) {
    engine::Json list = engine::Json::array();
    for (float v : values)
        list.push_back(FloatToJson(v));
    return list;
}

engine::Json ColorJson(const engine::Color& c) {
    engine::Json j = engine::Json::object();
    j["r"] = FloatToJson(c.r);
    j["g"] = FloatToJson(c.g);
    j["b"] = FloatToJson(c.b);
    j["a"] = FloatToJson(c.a);
    return j;
}

engine::Color ReadColor(const engine::Json& object, std::string_view key) {
    // Alpha 0 marks a colour as not given: HasSpecifyColors needs a nonzero alpha in both colours,
    // so a missing object or a missing "a" turns the pair off.
    engine::Color c{0, 0, 0, 0};
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return c;
    c.r = engine::json_get(*it, "r", 0.0f);
    c.g = engine::json_get(*it, "g", 0.0f);
    c.b = engine::json_get(*it, "b", 0.0f);
    c.a = engine::json_get(*it, "a", 0.0f);
    return c;
}

struct State {
    SpecialLayoutSources sources;
    SpecialResInfo resInfo;
    int libraryVariant = 0;
    std::map<int, SpecialLayoutConfig> layoutConfigs;
};

// Fills just the sources left empty, so a test can replace one and keep the others. The rest of
// the code calls them without checking, so each State must be built through here.
SpecialLayoutSources WithDefaults(SpecialLayoutSources sources) {
    if (!sources.texts)
        sources.texts = BundleTextSource();
    if (!sources.present)
        sources.present = [](const std::string& id) {
            return DownloadManager::ExistBundle(id, true);
        };
    if (!sources.resInfoBundle)
        sources.resInfoBundle = [] {
            return WaterSpecialLevelSaveModule::GetSpecialLibraryBundleId();
        };
    return sources;
}

State& S() {
    static State state{WithDefaults({}), {}, 0, {}};
    return state;
}

std::string ModeLabel(GamePlayMode mode) {
    return GamePlayModeName(mode);
}

// Turns both ways of failing, no record and an exception from the parser or a from_json, into
// nullopt with a log. Callers then have one case to handle and can keep what they already hold.
template <typename T>
std::optional<T> ParseText(const std::string& text, const std::string& what) {
    try {
        if (auto record = JsonUtil::FromJson<T>(text))
            return record;
        DebugTool::LogError(DebugTag::GamePlay, what + " is empty");
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::GamePlay, what + " unreadable: " + e.what());
    }
    return std::nullopt;
}

}  // namespace

void to_json(engine::Json& j, const SpecialLayoutInfo& r) {
    j = engine::Json::object();
    j["rowsCount"] = FloatToJson(r.rowsCount);
    j["colsCount"] = FloatToJson(r.colsCount);
    j["extraScale"] = FloatToJson(r.extraScale);
    j["xOffset"] = FloatToJson(r.xOffset);
    j["yOffset"] = FloatToJson(r.yOffset);
    j["xPoses"] = FloatsJson(r.xPoses);
    j["yPoses"] = FloatsJson(r.yPoses);
    j["multiHighScale"] = FloatsJson(r.multiHighScale);
}

void from_json(const engine::Json& j, SpecialLayoutInfo& r) {
    if (!j.is_object())
        throw JsonParseError("layout info is not an object");
    r.rowsCount = engine::json_get(j, "rowsCount", 0.0f);
    r.colsCount = engine::json_get(j, "colsCount", 0.0f);
    r.extraScale = engine::json_get(j, "extraScale", 1.0f);
    r.xOffset = engine::json_get(j, "xOffset", 0.0f);
    r.yOffset = engine::json_get(j, "yOffset", 0.0f);
    r.xPoses = ReadFloats(j, "xPoses");
    r.yPoses = ReadFloats(j, "yPoses");
    r.multiHighScale = ReadFloats(j, "multiHighScale");
}

bool SpecialModeConfig::TryGetHighIndex(int boardIndex, int& highIndex) const {
    // The map is built once from multiHighTargetIndex and later changes to that list are not seen,
    // so finish filling the record before the first lookup. With {7, 9, 7}, board index 7 gives 0
    // and 9 gives 1. On false, highIndex is left as it was.
    if (!viewIdx2HighIdx) {
        viewIdx2HighIdx.emplace();
        // A repeated board index keeps its first high bottle.
        for (int k = 0; k < static_cast<int>(multiHighTargetIndex.size()); ++k)
            viewIdx2HighIdx->emplace(multiHighTargetIndex[k], k);
    }
    auto it = viewIdx2HighIdx->find(boardIndex);
    if (it == viewIdx2HighIdx->end())
        return false;
    highIndex = it->second;
    return true;
}

int SpecialModeConfig::SpecialBottleColorId() const {
    // With HighCapacity 8, LowCapacity 4 and ColorGroup {1, 2, 2}, the products are 4, 8 and 8, so
    // the result is 1. A result of 0 can mean either a match on the first colour or no match.
    for (int k = 0; k < static_cast<int>(ColorGroup.size()); ++k)
        if (HighCapacity == ColorGroup[k] * LowCapacity)
            return k;
    return 0;
}

void to_json(engine::Json& j, const SpecialModeConfig& r) {
    j = engine::Json::object();
    j["HighCapacity"] = r.HighCapacity;
    j["HighBottleCount"] = r.HighBottleCount;
    j["HighBegin"] = r.HighBegin;
    j["TargetIndex"] = r.TargetIndex;
    j["BackOffset"] = FloatToJson(r.BackOffset);
    j["pzID"] = r.pzID;
    j["SpecifyColor"] = ColorJson(r.SpecifyColor);
    j["SpecifyLightColor"] = ColorJson(r.SpecifyLightColor);
    j["LowCapacity"] = r.LowCapacity;
    j["LowCount"] = r.LowCount;
    j["ColorGroup"] = r.ColorGroup;
    j["isMultiHigh"] = r.isMultiHigh;
    j["multiHighTargetColors"] = r.multiHighTargetColors;
    j["multiHighCapacity"] = r.multiHighCapacity;
    j["multiHighBegin"] = r.multiHighBegin;
    j["multiHighTargetIndex"] = r.multiHighTargetIndex;
    j["multiHighBackOffset"] = r.multiHighBackOffset;
    j["multiHighPzId"] = r.multiHighPzId;
}

void from_json(const engine::Json& j, SpecialModeConfig& r) {
    if (!j.is_object())
        throw JsonParseError("mode config is not an object");
    // Starting from a fresh record also drops the lookup map built by TryGetHighIndex, which would
    // otherwise describe the previous lists.
    r = SpecialModeConfig();
    r.HighCapacity = engine::json_get(j, "HighCapacity", 0);
    r.HighBottleCount = engine::json_get(j, "HighBottleCount", 0);
    r.HighBegin = engine::json_get(j, "HighBegin", 0);
    r.TargetIndex = engine::json_get(j, "TargetIndex", 0);
    r.BackOffset = engine::json_get(j, "BackOffset", 0.0f);
    r.pzID = engine::json_get(j, "pzID", 0);
    r.SpecifyColor = ReadColor(j, "SpecifyColor");
    r.SpecifyLightColor = ReadColor(j, "SpecifyLightColor");
    r.LowCapacity = engine::json_get(j, "LowCapacity", 0);
    r.LowCount = engine::json_get(j, "LowCount", 0);
    r.ColorGroup = ReadIntList(j, "ColorGroup");
    r.isMultiHigh = engine::json_get(j, "isMultiHigh", false);
    r.multiHighTargetColors = ReadIntList(j, "multiHighTargetColors");
    r.multiHighCapacity = ReadIntList(j, "multiHighCapacity");
    r.multiHighBegin = ReadIntList(j, "multiHighBegin");
    r.multiHighTargetIndex = ReadIntList(j, "multiHighTargetIndex");
    r.multiHighBackOffset = ReadIntList(j, "multiHighBackOffset");
    r.multiHighPzId = ReadIntList(j, "multiHighPzId");
}

void to_json(engine::Json& j, const SpecialLayoutConfig& r) {
    j = engine::Json::object();
    j["mode"] = r.mode;
    j["layoutInfo"] = r.layoutInfo;
    j["modeConfig"] = r.modeConfig;
}

void from_json(const engine::Json& j, SpecialLayoutConfig& r) {
    if (!j.is_object())
        throw JsonParseError("layout config is not an object");
    r.mode = engine::json_get(j, "mode", 0);
    r.layoutInfo = SpecialLayoutInfo();
    r.modeConfig = SpecialModeConfig();
    // A missing or null section keeps its defaults. A section of another type that is not an
    // object throws, and that rejects the whole layout file.
    if (auto it = j.find("layoutInfo"); it != j.end() && !it->is_null())
        from_json(*it, r.layoutInfo);
    if (auto it = j.find("modeConfig"); it != j.end() && !it->is_null())
        from_json(*it, r.modeConfig);
}

void to_json(engine::Json& j, const MaskLayout& r) {
    j = engine::Json{{"maskBits", r.maskBits}};
}

void from_json(const engine::Json& j, MaskLayout& r) {
    if (!j.is_object())
        throw JsonParseError("mask layout is not an object");
    r.maskBits = ReadIntList(j, "maskBits");
}

void SpecialLayoutConfigManger::Init(int variant) {
    S().libraryVariant = variant;
    ReloadResInfo();
}

// Replaces the index only after a complete parse, so a failed reload leaves the earlier one in
// use. Layouts already cached are not touched.
void SpecialLayoutConfigManger::ReloadResInfo() {
    const std::string bundle = S().sources.resInfoBundle();
    std::optional<std::string> text = S().sources.texts(bundle, std::string(kResInfoFileName));
    if (!text) {
        DebugTool::LogError(DebugTag::GamePlay, "res_info missing in " + bundle + ", index kept");
        return;
    }
    // An unreadable index keeps the one already loaded.
    if (auto info = ParseText<SpecialResInfo>(*text, bundle + "/" + std::string(kResInfoFileName)))
        S().resInfo = std::move(*info);
}

bool SpecialLayoutConfigManger::IsSpecialResPuzzle(int pzId) {
    return S().resInfo.pzSet.contains(pzId);
}

std::optional<std::vector<int>> SpecialLayoutConfigManger::GetPuzzleIds(GamePlayMode mode) {
    auto ids = S().resInfo.GetPuzzleIds(static_cast<int>(mode));
    if (!ids)
        DebugTool::LogError(DebugTag::GamePlay, "Res Not Has Key:" + ModeLabel(mode) + "_" +
                                                    std::to_string(static_cast<int>(mode)));
    return ids;
}

bool SpecialLayoutConfigManger::TryGetLayoutConfig(GamePlayMode mode, SpecialLayoutConfig& config) {
    // Checked ahead of the cache, so a mode whose bundle is gone answers false even if its layout
    // was loaded before. That case is not logged, and config stays unchanged on every false
    // return.
    if (!S().sources.present(GetModeBundleId(mode)))
        return false;
    auto it = S().layoutConfigs.find(static_cast<int>(mode));
    if (it == S().layoutConfigs.end()) {
        // A failed load stores nothing, so the next request reads the file again.
        if (!LoadLayoutConfig(mode))
            return false;
        it = S().layoutConfigs.find(static_cast<int>(mode));
    }
    config = it->second;
    return true;
}

bool SpecialLayoutConfigManger::TryGetLayoutInfo(GamePlayMode mode, SpecialLayoutInfo& layoutInfo) {
    SpecialLayoutConfig config;
    if (!TryGetLayoutConfig(mode, config))
        return false;
    layoutInfo = std::move(config.layoutInfo);
    return true;
}

bool SpecialLayoutConfigManger::TryGetModeConfig(GamePlayMode mode, SpecialModeConfig& modeConfig) {
    SpecialLayoutConfig config;
    if (!TryGetLayoutConfig(mode, config))
        return false;
    modeConfig = std::move(config.modeConfig);
    return true;
}

bool SpecialLayoutConfigManger::LoadLayoutConfig(GamePlayMode mode) {
    // Erasing first makes this a forced reload: if the new read fails, the mode has no layout
    // rather than a stale one.
    S().layoutConfigs.erase(static_cast<int>(mode));
    const std::string bundle = GetModeBundleId(mode);
    std::optional<std::string> text = S().sources.texts(bundle, GetLayoutFileName(mode));
    if (!text) {
        DebugTool::LogError(DebugTag::GamePlay, "Mode LayoutConfig Load Fail:" + ModeLabel(mode));
        return false;
    }
    auto config = ParseText<SpecialLayoutConfig>(*text, bundle + "/" + GetLayoutFileName(mode));
    if (!config) {
        DebugTool::LogError(DebugTag::GamePlay, "Mode LayoutConfig Load Fail:" + ModeLabel(mode));
        return false;
    }
    // Filed under the requested mode; the "mode" value inside the file is not compared with it.
    S().layoutConfigs[static_cast<int>(mode)] = std::move(*config);
    return true;
}

std::optional<MaskLayout> SpecialLayoutConfigManger::GetMaskLayout(GamePlayMode mode,
                                                                   int maskLayoutId) {
    // Id 0 means the level has no mask layout, which is a normal case and is not logged. Any other
    // id that cannot be loaded is logged as an error.
    if (maskLayoutId == 0)
        return std::nullopt;
    const std::string bundle = GetModeBundleId(mode);
    std::optional<std::string> text =
        S().sources.texts(bundle, GetMaskLayoutFileName(maskLayoutId));
    std::optional<MaskLayout> layout;
    if (text)
        layout = ParseText<MaskLayout>(*text, bundle + "/" + GetMaskLayoutFileName(maskLayoutId));
    if (!layout)
        DebugTool::LogError(DebugTag::GamePlay, "Mode No Such MaskLayout:" + ModeLabel(mode) + "(" +
                                                    std::to_string(static_cast<int>(mode)) +
                                                    ")Id:" + std::to_string(maskLayoutId));
    return layout;
}

std::string SpecialLayoutConfigManger::GetModeBundleId(GamePlayMode mode) {
    // The layout and mask files share the bundle of the mode's level library, so one presence
    // check covers them all.
    return LibraryBundleId(static_cast<int>(mode));
}

std::string SpecialLayoutConfigManger::GetLayoutFileName(GamePlayMode mode) {
    return "layout_" + std::to_string(static_cast<int>(mode)) + ".txt";
}

std::string SpecialLayoutConfigManger::GetMaskLayoutFileName(int maskLayoutId) {
    return "mask_layout_" + std::to_string(maskLayoutId) + ".txt";
}

int SpecialLayoutConfigManger::LibraryVariant() {
    return S().libraryVariant;
}

// The reference points into the shared State, so its contents change with the next successful
// ReloadResInfo or with Reset. Copy what must outlive those.
const SpecialResInfo& SpecialLayoutConfigManger::ResInfo() {
    return S().resInfo;
}

void SpecialLayoutConfigManger::Reset(SpecialLayoutSources sources) {
    // The variant returns to 0 and the index and layouts are emptied, so Init has to run again
    // before the index is of use. The cache in GamePlayConst is cleared along with them.
    S() = State{WithDefaults(std::move(sources)), {}, 0, {}};
    GamePlayConst::ResetCache();
}

}  // namespace game
