/*
 * Checks that Init leaves the mask's object inactive and that Hide stops a running opacity tween
 * for good.
 */
#include "ui/ctr_page_black_mask.h"

#include <gtest/gtest.h>

#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "engine/tween.h"

namespace {

TEST(CtrPageBlackMask, InitHidesAndHideStopsTheOpacityTween) {
    engine::Engine engine;
    engine::Tweens tweens{engine};
    engine::Object& object = engine.scene().create("BlackMask");
    auto& group = object.add_component<engine::CanvasGroup>();
    auto& mask = object.add_component<game::CtrPageBlackMask>();
    mask.Init();
    EXPECT_FALSE(object.active_self());

    mask.SetShown(true);
    group.set_alpha(0);
    engine::tween_alpha(group, 1, 1.0);
    engine.advance_seconds(0.25);
    const float before = group.alpha();
    // Shows that the tween was really running; otherwise the last check would prove nothing.
    EXPECT_GT(before, 0);
    mask.Hide();
    EXPECT_FALSE(object.active_self());
    // Active again, so that a tween merely paused by the inactive object would show.
    object.set_active(true);
    engine.advance_seconds(0.5);
    EXPECT_FLOAT_EQ(group.alpha(), before);
}

}  // namespace
