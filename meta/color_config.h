#pragma once
// The colour themes: numbered palettes, one water colour and one lighter colour per
// colour index of the puzzle, plus two grey tones, read from "ColorConfig.json".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/math2d.h"
#include "puzzle/bag_module_base.h"

namespace game {

// "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
std::optional<engine::Color> ParseHtmlColor(std::string_view text);

struct ColorItem : public IBagItemData {
    int color_id = 0;
    UnlockType unlock_type = UnlockType::Coin;
    int unlock_value = 0;
    std::string colors;
    std::string color_light;
    std::string gray;
    std::string gray_light;
    int level_limit = 0;

    // Derived at load.
    std::vector<engine::Color> colorList;
    std::vector<engine::Color> color_lightList;
    engine::Color GrayColor = engine::Color::white();
    engine::Color GrayLightColor = engine::Color::white();

    int Level_limit() const override { return level_limit; }
    UnlockType Unlock_type() const override { return unlock_type; }
    int Unlock_value() const override { return unlock_value; }
    int ID() const override { return color_id; }

    void Init();
    // Parts that are no colour read as white (logged), so indices stay in step.
    static std::vector<engine::Color> ParseColors(std::string_view text);
    static std::string ToHtml(engine::Color color);
    static std::string JoinColors(const std::vector<engine::Color>& colors);
};
void to_json(engine::Json& j, const ColorItem& r);
void from_json(const engine::Json& j, ColorItem& r);

struct ColorItemList {
    std::vector<ColorItem> list;
};
void to_json(engine::Json& j, const ColorItemList& r);
void from_json(const engine::Json& j, ColorItemList& r);

class ColorConfigManager {
public:
    static constexpr int kDefaultId = 1;

    // Loads the shipped file (once it loaded, again only after Reset).
    static const std::vector<ColorItem>& Init();
    // Replaces the table with the palettes of a text; false (logged) when it is no list.
    static bool InitFromText(std::string_view text);
    // The palette; an id that is not configured answers palette 1 (logged), and a table
    // without palette 1 answers its first palette or a built-in one.
    static const ColorItem& Get(int id);
    static bool Has(int id);
    static int Count();
    static const std::vector<int>& Ids();
    static int IdAt(int index);
    static int IndexOf(int id);
    static bool IsValidIndex(int index);
    static const std::vector<ColorItem>& Items();
    static void Reset();
};

}  // namespace game
