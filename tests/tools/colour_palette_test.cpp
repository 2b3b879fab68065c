// The shipped colour palettes cover every colour a shipped mode deals, each colour with a
// light colour, and stay apart from one another.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "meta/color_config.h"
#include "tools/levels/mode_catalog.h"

namespace {

std::string ShippedConfigText() {
    const auto file = std::filesystem::path(__FILE__).parent_path() /
                      "../../content/bundles/local/config_colorconfig_json/ColorConfig.json";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

float Distance(engine::Color a, engine::Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

TEST(ColourPalette, FirstPaletteCoversTheLargestColourGroupOfTheShippedModes) {
    ASSERT_TRUE(game::ColorConfigManager::InitFromText(ShippedConfigText()));
    ASSERT_GT(game::ColorConfigManager::Count(), 0);
    const game::ColorItem& first = game::ColorConfigManager::Items().front();
    EXPECT_EQ(first.color_id, 1);

    std::size_t largest = 0;
    for (const levelgen::ModeDesign& mode : levelgen::ShippedModes())
        largest = std::max(largest, mode.config().ColorGroup.size());
    ASSERT_GT(largest, 0u);
    EXPECT_GE(first.colorList.size(), largest);

    for (const game::ColorItem& item : game::ColorConfigManager::Items()) {
        EXPECT_EQ(item.colorList.size(), item.color_lightList.size()) << item.color_id;
        EXPECT_EQ(game::ColorItem::ParseColors(item.colors).size(), item.colorList.size());
        // No two water colours of a palette are near enough to be taken for each other.
        for (std::size_t i = 0; i < item.colorList.size(); ++i)
            for (std::size_t j = i + 1; j < item.colorList.size(); ++j)
                EXPECT_GT(Distance(item.colorList[i], item.colorList[j]), 0.12f)
                    << item.color_id << ": " << i << " and " << j;
    }
    game::ColorConfigManager::Reset();
}

}  // namespace
