/*
 * Turns the palette JSON into one table shared by the whole process and answers lookups by id or
 * position. Init fetches the asset and hands its text to InitFromText, which parses the list,
 * derives the real colours of each palette and then swaps the finished table in. The lookups read
 * that table without loading it, so Init or InitFromText has to run first. Until then the table is
 * empty, and Get falls back to a palette built into the code.
 */
#include "meta/color_config.h"

#include <cstdio>

#include "bundles/address_local.h"
#include "bundles/res_manager.h"
#include "engine/bytes.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

// Strips spaces and tabs only, so a line break inside a colour code still makes it invalid. The
// result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

struct Table {
    std::vector<ColorItem> items;
    // Maps a color_id to its position in items. The same position in ids holds that id, so the
    // three containers have to be filled together.
    std::map<int, std::size_t> indexById;
    std::vector<int> ids;
    bool loaded = false;
};

Table& TheTable() {
    static Table table;
    return table;
}

// Used when the file gave no palette at all.
const ColorItem& BuiltIn() {
    // Built on first use and kept for the whole run, so Get can hand out a reference. It passes
    // through Init like a loaded palette, as the colour lists would otherwise be empty.
    static const ColorItem item = [] {
        ColorItem c;
        c.color_id = ColorConfigManager::kDefaultId;
        c.colors = "#E53935,#1E88E5,#43A047,#FDD835,#8E24AA,#FB8C00,#00ACC1,#D81B60";
        c.color_light = "#EF8A87,#7CB9EF,#91C993,#FEE98A,#BC7DCC,#FDBB66,#66CDDA,#E876A0";
        c.gray = "#9E9E9E";
        c.gray_light = "#C5C5C5";
        c.Init();
        return c;
    }();
    return item;
}

}  // namespace

std::optional<engine::Color> ParseHtmlColor(std::string_view text) {
    text = Trim(text);
    if (text.size() != 7 && text.size() != 9)
        return std::nullopt;
    if (text.front() != '#')
        return std::nullopt;
    // Alpha starts at 255, so the short form "#RRGGBB" comes out opaque.
    int bytes[4] = {0, 0, 0, 255};
    // Each round reads the two digits after position i. For "#1E88E5", i = 0 reads "1E" and stores
    // 1 * 16 + 14 = 30 as red, i = 2 gives 136 for green and i = 4 gives 229 for blue.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = engine::hex_value(text[i + 1]);
        const int lo = i + 2 < text.size() ? engine::hex_value(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[i / 2] = hi * 16 + lo;
    }
    return engine::Color::from_bytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::vector<engine::Color> ColorItem::ParseColors(std::string_view text) {
    std::vector<engine::Color> list;
    list.reserve(16);
    // Blank text means no colours. Without this check the loop would see one empty part and return
    // a single white.
    if (Trim(text).empty())
        return list;
    std::size_t start = 0;
    for (;;) {
        // Empty parts count too: "#E53935,,#43A047" gives three colours with white in the middle,
        // and a trailing comma adds a white at the end.
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (auto color = ParseHtmlColor(part)) {
            list.push_back(*color);
        } else {
            DebugTool::LogError(DebugTag::Theme, "bad colour code:" + std::string(part));
            list.push_back(engine::Color::white());
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return list;
}

std::string ColorItem::ToHtml(engine::Color color) {
    const engine::Color32 c = color.to_color32();
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return text;
}

// The reverse of ParseColors, which can read the result back. Alpha is written out each time, so
// "#9E9E9E" returns as "#9E9E9EFF".
std::string ColorItem::JoinColors(const std::vector<engine::Color>& list) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            text += ',';
        text += ToHtml(list[i]);
    }
    return text;
}

// Has to run again after any of the four texts changes, since the getters of the colour module
// read only the derived values. A bad grey turns white without a log entry, unlike a bad part of a
// list.
void ColorItem::Init() {
    colorList = ParseColors(colors);
    color_lightList = ParseColors(color_light);
    GrayColor = ParseHtmlColor(gray).value_or(engine::Color::white());
    GrayLightColor = ParseHtmlColor(gray_light).value_or(engine::Color::white());
}

void to_json(engine::Json& j, const ColorItem& r) {
    j = engine::Json::object();
    j["color_id"] = r.color_id;
    j["unlock_type"] = static_cast<int>(r.unlock_type);
    j["unlock_value"] = r.unlock_value;
    j["colors"] = r.colors;
    j["color_light"] = r.color_light;
    j["gray"] = r.gray;
    j["gray_light"] = r.gray_light;
    j["level_limit"] = r.level_limit;
}

// Fills the stored fields only, with a default for each missing key. The derived colours stay as
// they were until Init is called.
void from_json(const engine::Json& j, ColorItem& r) {
    r.color_id = engine::json_get(j, "color_id", 0);
    r.unlock_type = static_cast<UnlockType>(engine::json_get(j, "unlock_type", 1));
    r.unlock_value = engine::json_get(j, "unlock_value", 0);
    r.colors = engine::json_get(j, "colors", std::string());
    r.color_light = engine::json_get(j, "color_light", std::string());
    r.gray = engine::json_get(j, "gray", std::string());
    r.gray_light = engine::json_get(j, "gray_light", std::string());
    r.level_limit = engine::json_get(j, "level_limit", 0);
}

void to_json(engine::Json& j, const ColorItemList& r) {
    j = engine::Json::object();
    j["list"] = r.list;
}

void from_json(const engine::Json& j, ColorItemList& r) {
    r.list.clear();
    // The exception ends up in InitFromText, which logs it and reports failure. An empty array
    // passes and gives a valid list of no palettes.
    if (!j.is_object() || !j.contains("list") || !j["list"].is_array())
        throw std::runtime_error("no list");
    for (const auto& element : j["list"])
        r.list.push_back(element.get<ColorItem>());
}

bool ColorConfigManager::InitFromText(std::string_view text) {
    // Everything is collected in a separate table first, so a text that fails halfway leaves the
    // palettes in use untouched.
    Table fresh;
    try {
        auto parsed = JsonUtil::FromJson<ColorItemList>(text);
        if (!parsed)
            throw JsonParseError("empty");
        for (ColorItem& item : parsed->list) {
            item.Init();
            // The first palette with an id wins. For ids 1, 2, 2, 3 the table holds 1, 2, 3 at
            // positions 0, 1, 2.
            if (fresh.indexById.contains(item.color_id))
                continue;
            fresh.indexById[item.color_id] = fresh.items.size();
            fresh.ids.push_back(item.color_id);
            fresh.items.push_back(std::move(item));
        }
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::Theme, std::string("ColorConfig parse:") + e.what());
        // A failed load counts as loaded as well, so Init does not try and log again on each call.
        // Reset makes a new attempt possible.
        TheTable().loaded = true;
        return false;
    }
    fresh.loaded = true;
    TheTable() = std::move(fresh);
    return true;
}

const std::vector<ColorItem>& ColorConfigManager::Init() {
    // Palettes brought in earlier through InitFromText also stop here, and the shipped asset is
    // then not read.
    if (TheTable().loaded)
        return TheTable().items;
    const BundleAsset asset =
        ResManager::LoadAsset(AddressLocal::ColorConfig, BundleAssetType::Text);
    if (!asset) {
        DebugTool::LogError(DebugTag::Theme, "ColorConfig not found");
        TheTable().loaded = true;
        return TheTable().items;
    }
    InitFromText(asset.text());
    return TheTable().items;
}

// The reference points into the shared table, so it must not be kept across a Reset or a
// successful InitFromText.
const ColorItem& ColorConfigManager::Get(int id) {
    const Table& t = TheTable();
    auto found = t.indexById.find(id);
    if (found != t.indexById.end())
        return t.items[found->second];
    DebugTool::LogError(DebugTag::GamePlay, "Error in GetColorItem:id" + std::to_string(id));
    found = t.indexById.find(kDefaultId);
    if (found != t.indexById.end())
        return t.items[found->second];
    return t.items.empty() ? BuiltIn() : t.items.front();
}

bool ColorConfigManager::Has(int id) {
    return TheTable().indexById.contains(id);
}
int ColorConfigManager::Count() {
    return static_cast<int>(TheTable().items.size());
}
const std::vector<int>& ColorConfigManager::Ids() {
    return TheTable().ids;
}

int ColorConfigManager::IdAt(int index) {
    // Answers 0 for a position outside the table. Count measures items, but ids has the same
    // length, so the check holds for both.
    return IsValidIndex(index) ? TheTable().ids[static_cast<std::size_t>(index)] : 0;
}

int ColorConfigManager::IndexOf(int id) {
    const auto& byId = TheTable().indexById;
    auto found = byId.find(id);
    return found == byId.end() ? -1 : static_cast<int>(found->second);
}

bool ColorConfigManager::IsValidIndex(int index) {
    return index >= 0 && index < Count();
}
const std::vector<ColorItem>& ColorConfigManager::Items() {
    return TheTable().items;
}
void ColorConfigManager::Reset() {
    TheTable() = Table();
}

}  // namespace game
