// A scrolled list in a clipping viewport: items beyond the viewport neither draw nor take
// taps, and clipping costs no extra draw calls.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/graphics.h"
#include "engine/material.h"
#include "engine/rect_mask.h"
#include "list_fixture.h"
#include "support/recording_device.h"
#include "ui/list_view.h"

namespace {

using engine::Rect;
using engine::Vec2;
using Item = list_testing::RecordingItem<game::IInfiniteListItem>;

Rect WorldRect(const engine::RectTransform& rect) {
    return engine::clip_bounds(rect.local_to_world(), rect.rect());
}

bool Within(const Rect& inner, const Rect& outer) {
    const float e = 1e-3f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.max().x <= outer.max().x + e &&
           inner.max().y <= outer.max().y + e;
}

class ListClipTest : public list_testing::ScrollFixture {
protected:
    // A vertical list of 40 entries, 200 x 100 with 10 between, in a 200 x 300 view,
    // scrolled by a drag to an offset where items straddle both edges.
    void MakeScrolledList() {
        auto& list = MakeList<game::InfiniteListV>({200, 300});
        list.itemSize = {200, 100};
        list.itemSpacing = {10, 10};
        list.Init(
            [this](engine::Object& o) -> game::IInfiniteListItem* {
                auto& image = o.add_component<engine::Image>();
                // Alternate materials so that the order between neighbours matters.
                if (items_.size() % 2 == 1)
                    image.set_shared_material(grey_);
                auto& item = o.add_component<Item>();
                item.limit = &count_;
                items_.push_back(&item);
                return &item;
            },
            count_, 0);
        DragExactly({0, 0}, {0, 9}, 13);
        Frame(240);
    }

    int count_ = 40;
    std::vector<Item*> items_;
    std::shared_ptr<engine::Material> grey_ =
        std::make_shared<engine::Material>(engine::Shader::grey());
};

TEST_F(ListClipTest, ItemsBeyondTheViewportNeitherDrawNorTakeTaps) {
    MakeScrolledList();
    const Rect view = WorldRect(*scroll_->viewport());

    int straddling = 0;
    for (Item* item : items_) {
        if (!item->Visible())
            continue;
        const Rect r = WorldRect(item->GetRect());
        if (r.overlaps(view) && !Within(r, view))
            ++straddling;
        // Taps just inside each end of the item: on it where the view shows it, never
        // on it where the view does not.
        for (const float y : {r.y + 2, r.max().y - 2}) {
            const Vec2 at{r.center().x, y};
            engine::Graphic* hit = input_.raycast(list_testing::ScreenAt(at));
            const bool shown = view.contains(at);
            EXPECT_EQ(hit && &hit->object() == &item->object(), shown)
                << "item " << item->GetIndex() << " tapped at y " << y;
        }
    }
    ASSERT_GT(straddling, 0) << "the drag should leave items across the viewport's edges";

    auto device = std::make_unique<testing_support::RecordingDevice>();
    testing_support::RecordingDevice& drawn = *device;
    engine::Graphics graphics(std::move(device));
    graphics.render(engine_.scene());
    ASSERT_FALSE(drawn.points.empty());
    EXPECT_TRUE(Within(drawn.drawn_bounds(), view))
        << "drawn up to y " << drawn.drawn_bounds().max().y << " in a view to " << view.max().y;
}

TEST_F(ListClipTest, ClippingAddsNoDrawCalls) {
    MakeScrolledList();
    auto device = std::make_unique<testing_support::RecordingDevice>();
    testing_support::RecordingDevice& drawn = *device;
    engine::Graphics graphics(std::move(device));

    graphics.render(engine_.scene());
    const int clipped = drawn.draw_calls;
    scroll_->object().get_component<engine::RectMask>()->set_enabled(false);
    graphics.render(engine_.scene());
    const int unclipped = drawn.draw_calls;
    EXPECT_GT(unclipped, 1);
    EXPECT_EQ(clipped, unclipped);
}

}  // namespace
