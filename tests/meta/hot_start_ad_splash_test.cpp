// The splash in front of the hot-start interstitial, made from the shipped template on
// the toast layer.

#include "meta/hot_start_ad_splash.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "bundles/bundle_platform.h"
#include "bundles/res_manager.h"
#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "support/captured_log.h"
#include "support/package_dir.h"
#include "support/package_sprites.h"
#include "support/temp_dir.h"
#include "ui/start_scene.h"
#include "ui/ui_manager.h"

namespace {

using game::HotStartADSplash;

// Points at the template in the content sources, so these tests need no built bundle to make the
// splash.
const std::filesystem::path kTemplate =
    testing_support::ContentSourceDir() /
    "bundles/local/prefab_adsplash_adsplash_prefab/ADSplash.json";

class HotStartADSplashTest : public ::testing::Test {
protected:
    // The splash is made on first use and attached to the toast layer, so the scene, the UI
    // manager, the sprites and the template source all have to be in place before a test calls
    // GetInstance.
    void SetUp() override {
        HotStartADSplash::Reset();
        game::BuildStartScene(engine_.scene());
        game::UIManager::Init(10);
        sprites_.Install();
        HotStartADSplash::SetTemplateSource([](engine::Object& parent) {
            return engine::instantiate_template_file(parent.scene(), kTemplate, &parent);
        });
    }
    // The instance and the template source are static, so they are cleared here to keep one test's
    // splash out of the next one.
    void TearDown() override {
        HotStartADSplash::Reset();
        HotStartADSplash::SetTemplateSource(nullptr);
        game::UIManager::Reset();
    }
    // Asks for the instance, and so makes the splash if there is none yet. It expects the splash
    // to exist and to carry an Animation component.
    float ClipLength(std::string_view name) {
        auto* anim = HotStartADSplash::GetInstance().Splash()->get_component<engine::Animation>();
        return static_cast<float>(anim->length(name));
    }
    // A missing splash counts as not up, so it can be asked at any time.
    bool Up() {
        engine::Object* splash = HotStartADSplash::GetInstance().Splash();
        return splash && splash->active_self();
    }

    testing_support::TempDir dir_;
    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    testing_support::PackageSprites sprites_;
    testing_support::CapturedLog log_;
    // The end actions append their names here, which shows their order as well as whether one ran
    // twice.
    std::vector<std::string> ends_;
};

TEST_F(HotStartADSplashTest, ItIsMadeHiddenOnTheToastLayer) {
    engine::Object* splash = HotStartADSplash::GetInstance().Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->parent(), &game::UIManager::RootToast()->object());
    // Making the splash must not show it: the object stays inactive and the flag false until
    // ShowStatic is called.
    EXPECT_FALSE(splash->active_self());
    EXPECT_FALSE(HotStartADSplash::IsShowing);
    EXPECT_GT(ClipLength(HotStartADSplash::kInClip), 0);
    EXPECT_GT(ClipLength(HotStartADSplash::kOutClip), 0);
}

TEST_F(HotStartADSplashTest, ShowEndsAfterTheInClipAndHideAfterTheOutClip) {
    // The lengths are read from the template, so the timing below still holds if the clips are
    // edited.
    const float in = ClipLength(HotStartADSplash::kInClip);
    const float out = ClipLength(HotStartADSplash::kOutClip);
    HotStartADSplash::ShowStatic([this] { ends_.push_back("shown"); });
    EXPECT_TRUE(HotStartADSplash::IsShowing);
    EXPECT_TRUE(Up());
    // Stops 0.05 s before the clip ends; the 0.1 s step that follows lands 0.05 s after it. The
    // end action is thus tied to the clip's length within a narrow window.
    engine_.advance_seconds(in - 0.05);
    EXPECT_TRUE(ends_.empty());
    engine_.advance_seconds(0.1);
    EXPECT_EQ(ends_, (std::vector<std::string>{"shown"}));

    HotStartADSplash::HideStatic([this] { ends_.push_back("hidden"); });
    engine_.advance_seconds(out - 0.05);
    // Hiding is not immediate: the flag and the object both stay on until the out clip has
    // finished.
    EXPECT_TRUE(HotStartADSplash::IsShowing);
    EXPECT_TRUE(Up());
    engine_.advance_seconds(0.1);
    EXPECT_EQ(ends_, (std::vector<std::string>{"shown", "hidden"}));
    EXPECT_FALSE(HotStartADSplash::IsShowing);
    EXPECT_FALSE(Up());
}

TEST_F(HotStartADSplashTest, AThrowingEndActionIsLoggedAndTheSplashStillCloses) {
    // The splash catches what an end action throws and logs its text after a prefix. Without that,
    // the exception would leave through the engine's frame update.
    HotStartADSplash::ShowStatic([] { throw std::runtime_error("no ad"); });
    engine_.advance_seconds(1);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "ADSplash Appear:no ad"));
    EXPECT_TRUE(HotStartADSplash::IsShowing);

    HotStartADSplash::HideStatic([] { throw std::runtime_error("gone"); });
    engine_.advance_seconds(1);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "ADSplash DisAppear:gone"));
    // The closing is finished even though the hide action threw, so a failing caller can't leave
    // the splash covering the screen.
    EXPECT_FALSE(HotStartADSplash::IsShowing);
    EXPECT_FALSE(Up());
}

// Without a template source it comes from the package's bundle.
TEST_F(HotStartADSplashTest, ItComesFromThePackageBundle) {
    // SetUp has installed the file source. Clearing both the instance and the source makes the
    // next GetInstance build the splash anew from the bundle.
    HotStartADSplash::Reset();
    HotStartADSplash::SetTemplateSource(nullptr);
    game::BundlePlatform::SetFolders(testing_support::PackageDir(), dir_.path());
    engine::Object* splash = HotStartADSplash::GetInstance().Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->name(), "ADSplash");
    EXPECT_GT(ClipLength(HotStartADSplash::kInClip), 0);
    // TearDown does not touch the resource manager or the bundle folders, so they are reset here,
    // while the temporary folder still exists.
    game::ResManager::Reset();
    game::BundlePlatform::Reset();
}

// A template without the clips: each step waits the fallback 0.1 s.
TEST_F(HotStartADSplashTest, AMissingClipWaitsATenthOfASecond) {
    HotStartADSplash::Reset();
    HotStartADSplash::SetTemplateSource([](engine::Object& parent) {
        engine::Object& bare = parent.scene().create("ADSplash", &parent);
        // The Animation component is there but holds no clips, so the lookup of the clip fails and
        // not that of the component.
        bare.add_component<engine::Animation>();
        return &bare;
    });
    EXPECT_FLOAT_EQ(HotStartADSplash::GetInstance().PlayClip("ADSplashIn"),
                    HotStartADSplash::kMissingClipTime);
    HotStartADSplash::ShowStatic([this] { ends_.push_back("shown"); });
    // 0.05 s is inside the 0.1 s fallback and the total of 0.15 s is past it, so the end action is
    // delayed but not lost.
    engine_.advance_seconds(0.05);
    EXPECT_TRUE(ends_.empty());
    engine_.advance_seconds(0.1);
    EXPECT_EQ(ends_, (std::vector<std::string>{"shown"}));
    HotStartADSplash::HideStatic([this] { ends_.push_back("hidden"); });
    engine_.advance_seconds(0.15);
    EXPECT_EQ(ends_, (std::vector<std::string>{"shown", "hidden"}));
    EXPECT_FALSE(HotStartADSplash::IsShowing);
}

// A reset between runs: timers still pending belong to the old splash and do nothing.
TEST_F(HotStartADSplashTest, AResetDropsTheInstanceAndItsPendingEnds) {
    HotStartADSplash::ShowStatic([this] { ends_.push_back("old"); });
    HotStartADSplash::Reset();
    EXPECT_FALSE(HotStartADSplash::IsShowing);
    // One second is well past the wait that was pending, so an end action that had survived the
    // reset would have run by now.
    engine_.advance_seconds(1);
    EXPECT_TRUE(ends_.empty());
}

}  // namespace
