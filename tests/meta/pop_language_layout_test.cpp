// The language list's two columns: even items on the left at x = 0, odd ones at 403, rows
// spaced by the first item's height, and a content tall enough for every row, the last
// one included when it holds a single item.

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "meta/pop_language.h"

namespace {

struct LayoutCase {
    int items;
    int rows;
};

class LanguageLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(LanguageLayout, TwoColumnsAndEveryRowCounted) {
    constexpr float kItemHeight = 116;
    engine::Engine engine;
    engine::Object& list = engine.scene().create("List");
    auto& content = list.add_component<engine::RectTransform>();
    std::vector<game::CtrLangItem*> items;
    for (int i = 0; i < GetParam().items; ++i) {
        engine::Object& made = list.create_child("item");
        auto& rect = made.add_component<engine::RectTransform>();
        rect.set_anchors({0, 1}, {0, 1});
        rect.set_pivot({0, 1});
        rect.set_size_delta({383, kItemHeight});
        items.push_back(&made.add_component<game::CtrLangItem>());
    }
    game::PopLanguage::Layout(items, content, 786, 13, 20, 50);

    EXPECT_EQ(content.anchor_min(), (engine::Vec2{0.5f, 1}));
    EXPECT_EQ(content.anchor_max(), (engine::Vec2{0.5f, 1}));
    EXPECT_EQ(content.pivot(), (engine::Vec2{0.5f, 1}));
    EXPECT_EQ(content.size_delta(),
              (engine::Vec2{786, 13 + GetParam().rows * (kItemHeight + 20) + 50}));
    for (int i = 0; i < GetParam().items; ++i) {
        SCOPED_TRACE(i);
        const float x = i % 2 ? 403 : 0;
        const float y = -(13 + static_cast<float>(i / 2) * (kItemHeight + 20));
        EXPECT_EQ(items[static_cast<size_t>(i)]->rectTrans->anchored_position(),
                  (engine::Vec2{x, y}));
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, LanguageLayout,
                         testing::Values(LayoutCase{17, 9}, LayoutCase{16, 8}, LayoutCase{1, 1},
                                         LayoutCase{0, 0}));

}  // namespace
