/*
 * Checks the screen fades of UIFadeManger, which moves the opacity of one shared image while a
 * camera object is switched on. Each fade raises a count of active fades, and the camera and image
 * go off when the last one ends. A fade can also take a target object, which it places under the
 * fade canvas for its duration and then returns to its parent. Opacity and the end of a fade run
 * on separate clocks, so tests check them separately.
 */
#include "framework/ui_fade_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/screen.h"
#include "engine/tween.h"

namespace {

using game::UIFadeManger;

class UIFadeMangerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera and the manager share one object, so switching that object off rests both;
        // CameraOn() reads its state.
        engine::Object& camera = engine_.scene().create(UIFadeManger::kObjectName);
        camera.add_component<engine::Camera>();
        manager_ = &camera.add_component<UIFadeManger>();
        canvas_ = &camera.create_child("FadeCanvas");
        ui_ = &engine_.scene().create("MainUI");
        image_ = &ui_->create_child("FadeImage").add_component<engine::Image>();
        ui_->create_child("Other");
        // Both references have to be in place before Init, which is the last step here.
        manager_->fadeCanvas = canvas_;
        manager_->rawImageInMainUI = image_;
        ASSERT_TRUE(UIFadeManger::Init(0.5f));
    }
    bool CameraOn() const { return manager_->object().active_self(); }
    float Alpha() const { return image_->color().a; }

    engine::Engine engine_;
    // Built from engine_, so it must be declared after it.
    engine::Tweens tweens_{engine_};
    UIFadeManger* manager_ = nullptr;
    engine::Object* canvas_ = nullptr;
    engine::Object* ui_ = nullptr;
    engine::Image* image_ = nullptr;
};

TEST_F(UIFadeMangerTest, InitSetsUpTheCameraAtRest) {
    EXPECT_EQ(UIFadeManger::Instance(), manager_);
    EXPECT_FALSE(CameraOn());
    ASSERT_NE(manager_->RenderTexture(), nullptr);
    EXPECT_EQ(manager_->RenderTexture()->width(), engine::screen().width());
    // Half the screen height times the 0.5 given to Init: a height of 1080 would give 540 * 0.5 =
    // 270.
    EXPECT_FLOAT_EQ(manager_->FadeCamera()->orthographic_size(),
                    static_cast<float>(engine::screen().height() / 2) * 0.5f);
}

TEST_F(UIFadeMangerTest, OverlappingFadesKeepTheCameraOnUntilTheLastEnds) {
    std::vector<int> ended;
    manager_->FadeIn(0.5f, [&] { ended.push_back(1); });
    EXPECT_TRUE(CameraOn());
    // The image was created before "Other", at index 0. Starting a fade moves it to the end, so it
    // is drawn over its siblings.
    EXPECT_EQ(image_->object().sibling_index(), 1u);
    engine_.advance_frames(1, 0.1);
    manager_->FadeOut(0.5f, [&] { ended.push_back(2); });
    EXPECT_EQ(manager_->ActiveFades(), 2);
    // Frame by frame until the first ends (the timers' own start rule decides the frame).
    for (int i = 0; i < 10 && ended.empty(); ++i)
        engine_.advance_frames(1, 0.1);
    EXPECT_EQ(ended, std::vector<int>{1});
    EXPECT_TRUE(CameraOn());
    EXPECT_TRUE(image_->object().active_self());
    // The second fade is as long as the first and started one frame later, so it ends one frame
    // later.
    engine_.advance_frames(1, 0.1);
    EXPECT_EQ(ended, (std::vector<int>{1, 2}));
    EXPECT_FALSE(CameraOn());
    EXPECT_FALSE(image_->object().active_self());
    EXPECT_EQ(manager_->ActiveFades(), 0);
    EXPECT_FLOAT_EQ(Alpha(), 0);  // the newest fade drives the opacity
}

TEST_F(UIFadeMangerTest, WaitingClockFollowsRealTimeOnlyWhilePaused) {
    struct Case {
        double scale;
        bool realTime;
        bool endsWhilePaused;
    };
    // Real time is used only if it is asked for and the scale is 0. At 0.99 the game clock still
    // counts: four frames of 0.1 s give 0.396 s, past the 0.3 s of the fade.
    const Case cases[] = {{0, true, true}, {0, false, false}, {0.99, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        engine_.time().set_time_scale(c.scale);
        engine_.advance_frames(1, 0.1);
        bool ended = false;
        manager_->FadeIn(
            0.3f, [&] { ended = true; }, nullptr, c.realTime);
        engine_.advance_frames(4, 0.1);
        EXPECT_FLOAT_EQ(Alpha(), 1);  // the opacity runs on the unscaled clock
        EXPECT_EQ(ended, c.endsWhilePaused || c.scale > 0);
        engine_.time().set_time_scale(1);
        // With the game running again, the fade held back by the pause gets its game time and
        // ends.
        engine_.advance_frames(4, 0.1);
        EXPECT_TRUE(ended);
        EXPECT_EQ(manager_->ActiveFades(), 0);
    }
}

TEST_F(UIFadeMangerTest, TargetIsCarriedUnderTheFadeCanvasAndBack) {
    engine::Object& popup = ui_->create_child("Popup");
    bool ended = false;
    manager_->FadeOut(popup, 0.2f, [&] { ended = true; });
    EXPECT_EQ(popup.parent(), canvas_);
    engine_.advance_frames(3, 0.1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(popup.parent(), ui_);

    engine::Object& doomed = ui_->create_child("Doomed");
    bool doomedEnded = false;
    manager_->FadeIn(doomed, 0.2f, [&] { doomedEnded = true; });
    // The target is destroyed in mid-fade. The callback must still come and the camera still go
    // off, or the count of active fades would never return to zero.
    doomed.destroy();
    engine_.advance_frames(3, 0.1);
    EXPECT_TRUE(doomedEnded);
    EXPECT_FALSE(CameraOn());
}

// A pop-up closed while it still fades in is lifted a second time: it must go back to its
// own parent once its last fade ends, whichever of the two ends first.
TEST_F(UIFadeMangerTest, ATargetFadedTwiceAtOnceGoesBackToItsOwnParent) {
    struct Case {
        float first, second;
    };
    // The three pairs cover equal lengths, the second fade ending first and the first ending
    // first.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{0.5f, 0.1f}, Case{0.1f, 0.5f}}) {
        engine::Object& popup = ui_->create_child("Popup");
        int ended = 0;
        manager_->FadeIn(popup, c.first, [&] { ++ended; });
        engine_.advance_frames(1, 0.05);
        // By now the parent is the fade canvas. Taking that as the place to return to would leave
        // the pop-up there for good, so the parent from before the first lift has to be kept.
        manager_->FadeOut(popup, c.second, [&] { ++ended; });
        for (int i = 0; i < 30 && ended == 0; ++i)
            engine_.advance_frames(1, 0.05);
        EXPECT_EQ(ended, 1) << c.first << " " << c.second;
        // One fade is still running, so the end of the other must not take the pop-up off the
        // canvas yet.
        EXPECT_EQ(popup.parent(), canvas_) << c.first << " " << c.second;
        for (int i = 0; i < 30 && ended == 1; ++i)
            engine_.advance_frames(1, 0.05);
        EXPECT_EQ(ended, 2) << c.first << " " << c.second;
        EXPECT_EQ(popup.parent(), ui_) << c.first << " " << c.second;
        EXPECT_FALSE(CameraOn());
        popup.destroy();
        engine_.advance_frames(1, 0.05);
    }
}

}  // namespace
