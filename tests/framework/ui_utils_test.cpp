/*
 * Exercises the UI helpers and reads the results back from positions, clip state, the log and
 * returned text. Two fixtures build a fresh engine for each test: one animates a single object
 * with two clips, the other hangs rects under a canvas of 1080 x 1920. The translation fixture
 * needs no scene and runs the localization manager on two small in-memory tables. Screen size,
 * localization, device facts and the save file are process-wide, so whoever sets them also puts
 * them back.
 */
#include "framework/ui_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "framework/device_facts.h"
#include "framework/device_param.h"
#include "framework/localization_manager.h"
#include "framework/save_tool.h"
#include "log_lines.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using engine::Vec2;
using game::UIUtils;

// Moves the animated object from x 0 to x 10 over two seconds.
constexpr const char* kSlide = R"({
  "name": "Slide", "length": 2,
  "tracks": [{"path": "", "property": "position",
              "keys": [{"t": 0, "v": [0, 0]}, {"t": 2, "v": [10, 0]}]}]
})";
constexpr const char* kRise = R"({
  "name": "Rise", "length": 0.5,
  "tracks": [{"path": "", "property": "position",
              "keys": [{"t": 0, "v": [0, 0]}, {"t": 0.5, "v": [0, 4]}]}]
})";

class AnimationOps : public ::testing::Test {
protected:
    AnimationOps() {
        object.add_component<engine::Transform>();
        animation = &object.add_component<engine::Animation>();
        animation->set_play_automatically(false);
        for (const char* text : {kSlide, kRise}) {
            auto clip = engine::AnimationClip::parse(text);
            EXPECT_TRUE(clip);
            animation->add_clip(std::make_shared<engine::AnimationClip>(std::move(*clip)));
        }
    }
    float X() const { return engine::Transform::of(object)->local_position().x; }

    // Members are built in this order before the constructor body runs: the object comes from the
    // engine's scene, and the body adds components to it.
    engine::Engine e;
    engine::Object& object = e.scene().create("Bottle");
    engine::Animation* animation = nullptr;
};

TEST_F(AnimationOps, PlayClipRestartsTheNamedClipAndGivesItsLength) {
    animation->play("Slide");
    e.advance_seconds(1);
    EXPECT_NEAR(X(), 5, 0.2f);
    // No frame passes between this call and the position check, so x 0 shows that the restart also
    // poses the object at once.
    EXPECT_FLOAT_EQ(UIUtils::PlayClip(*animation, "Slide"), 2);
    EXPECT_TRUE(animation->is_playing("Slide"));
    EXPECT_FLOAT_EQ(X(), 0);

    EXPECT_FLOAT_EQ(UIUtils::SetClipGetLength(*animation, "Rise"), 0.5f);
    // Chosen for the next play, but the slide goes on.
    EXPECT_EQ(animation->default_clip(), "Rise");
    EXPECT_TRUE(animation->is_playing("Slide"));
}

TEST_F(AnimationOps, AMissingClipIsLoggedAndHasNoLength) {
    testing_support::CapturedLog log;
    animation->play("Slide");
    EXPECT_EQ(UIUtils::PlayClip(*animation, "TopAnim_UpDown"), 0);
    EXPECT_EQ(UIUtils::SetClipGetLength(*animation, "WaterBottle_Glow"), 0);
    // The whole message list is compared below, so this third call must stay silent, unlike the
    // two before it.
    UIUtils::PlayAnimAtFraction(*animation, "Gone", 0.5f);
    EXPECT_EQ(framework_testing::Messages(log),
              (std::vector<std::string>{"[HomePage] AnimTopAnim_UpDownis null!",
                                        "[HomePage] AnimWaterBottle_Glowis null!"}));
    EXPECT_EQ(animation->default_clip(), "Slide");
    EXPECT_TRUE(animation->is_playing("Slide"));
}

TEST_F(AnimationOps, PlayAnimAtFractionShowsThatPointAtOnceAndPlaysOnFromIt) {
    const struct {
        float fraction;
        float x;
    } cases[] = {{0, 0}, {0.25f, 2.5f}, {0.8f, 8}, {1, 10}};
    for (const auto& c : cases) {
        // Time and place are read without advancing a frame. For 0.25 the time is 2 * 0.25 = 0.5
        // and x is 10 * 0.25 = 2.5; fraction 1 must rest on the last key, x 10, and not wrap to
        // the start.
        UIUtils::PlayAnimAtFraction(*animation, "Slide", c.fraction);
        EXPECT_NEAR(X(), c.x, 1e-4) << c.fraction;
        EXPECT_NEAR(animation->time(), 2 * c.fraction, 1e-6) << c.fraction;
    }
    UIUtils::PlayAnimAtFraction(*animation, "Slide", 0.25f);
    e.advance_seconds(0.5);
    EXPECT_NEAR(X(), 5, 0.2f);
}

class RectOps : public ::testing::Test {
protected:
    RectOps() {
        engine::screen().set_size(1080, 1920);
        parentRect = &parent.add_component<engine::RectTransform>();
        parentRect->set_size_delta({1080, 1920});
    }
    ~RectOps() override { engine::reset_screen(); }
    engine::RectTransform& Child(const char* name, Vec2 size) {
        auto& rect = parent.create_child(name).add_component<engine::RectTransform>();
        rect.set_size_delta(size);
        return rect;
    }
    // The world place of a fraction of the rect (0, 0 bottom-left).
    static Vec2 PointAt(const engine::RectTransform& rect, Vec2 fraction) {
        // Corners 0 and 2 lie opposite each other, so their difference spans the rect as long as
        // it is not rotated.
        const auto corners = rect.world_corners();
        return corners[0] + (corners[2] - corners[0]) * fraction;
    }

    engine::Engine e;
    engine::Object& parent = e.scene().create("Canvas");
    engine::RectTransform* parentRect = nullptr;
};

TEST_F(RectOps, ClampInsideViewKeepsTheScaledRectAMarginInsideTheReferenceView) {
    // A 100 x 50 rect at scale 2, 10 from the edges of 1080 x 1920: centre x within
    // +-430, y within +-900, in the parent's own space.
    const struct {
        Vec2 local;
        // The limits are half the view less half the scaled size less the margin: 540 - 100 - 10 =
        // 430 and 960 - 50 - 10 = 900. Leaving out the scale would give 480 and 925.
        Vec2 expected;
    } cases[] = {{{0, 0}, {0, 0}},
                 {{429, -899}, {429, -899}},
                 {{600, 0}, {430, 0}},
                 {{-900, 1000}, {-430, 900}},
                 {{100, -2000}, {100, -900}}};
    // Off the origin, the parent's space and the world differ: a rect at world x 900 is at 600 in
    // the parent and must come back to 730.
    parent.get_component<engine::RectTransform>()->set_anchored_position({300, -100});
    auto& rect = Child("Tip", {100, 50});
    rect.set_local_scale({2, 2, 1});
    for (const auto& c : cases) {
        rect.set_position({300 + c.local.x, -100 + c.local.y, 0});
        UIUtils::ClampInsideView(rect, *parentRect, 10);
        const Vec2 world = rect.position().xy();
        EXPECT_NEAR(world.x, 300 + c.expected.x, 1e-3) << c.local.x << "," << c.local.y;
        EXPECT_NEAR(world.y, -100 + c.expected.y, 1e-3) << c.local.x << "," << c.local.y;
    }
}

// The fraction is the other rect's pivot, not the moved rect's own. For pivot (1, 1) the top right
// corner of the 80 x 60 rect lands on the other's position.
TEST_F(RectOps, MoveToRectPointPutsTheSamePointOfTheRectOnTheOthersPivot) {
    const struct {
        Vec2 otherPivot;
        Vec2 anchorMin, anchorMax, pivot;
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {{1, 1}, {0, 0}, {1, 1}, {0.5f, 0.5f}},
        {{0, 1}, {0.2f, 0.5f}, {0.2f, 0.5f}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.otherPivot.x << "," << c.otherPivot.y);
        auto& other = Child("Slot", {100, 100});
        other.set_pivot(c.otherPivot);
        other.set_anchored_position({200, 150});
        auto& rect = Child("Coin", {0, 0});
        rect.set_anchors(c.anchorMin, c.anchorMax);
        rect.set_pivot(c.pivot);
        // The size follows the anchors because it is worked out from those in force. The third
        // case stretches them across the parent, and the rect must still measure 80 x 60.
        rect.set_size_with_current_anchors({80, 60});
        UIUtils::MoveToRectPoint(rect, other);
        const Vec2 point = PointAt(rect, c.otherPivot);
        EXPECT_NEAR(point.x, other.position().x, 1e-3);
        EXPECT_NEAR(point.y, other.position().y, 1e-3);
        EXPECT_EQ(rect.anchor_min(), c.anchorMin);
        EXPECT_EQ(rect.anchor_max(), c.anchorMax);
        EXPECT_EQ(rect.pivot(), c.pivot);
        EXPECT_NEAR(rect.rect().width, 80, 1e-3);
        EXPECT_NEAR(rect.rect().height, 60, 1e-3);
        other.object().destroy();
        rect.object().destroy();
    }
}

// The margin applies to height over width: 1910 / 1080 = 1.7685 is 0.0093 under 16 / 9 and not yet
// wider, while 1900 / 1080 = 1.7593 is 0.0185 under.
TEST(ScreenShape, WiderThan16By9ByMoreThanAHundredth) {
    const struct {
        float w, h;
        bool wider;
    } cases[] = {{1080, 1920, false}, {1080, 2400, false}, {1080, 1910, false},
                 {1080, 1900, true},  {1536, 2048, true},  {0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(UIUtils::IsWiderThan16By9(c.w, c.h), c.wider) << c.w << "x" << c.h;
    engine::screen().set_size(1536, 2048);
    EXPECT_TRUE(UIUtils::IsWiderThan16By9());
    // The height stays 1920 here and the width comes from the screen shape: 1920 * 1536 / 2048 =
    // 1440.
    const Vec2 view = UIUtils::GetReferenceResolution();
    EXPECT_NEAR(view.x, 1440, 0.01f);
    EXPECT_NEAR(view.y, 1920, 0.01f);
    engine::reset_screen();
}

class FrenchDevice : public game::DesktopDeviceFacts {
public:
    game::SystemLanguage Language() override { return game::SystemLanguage::French; }
};

class TranslateFormat : public ::testing::Test {
protected:
    void SetUp() override {
        game::LocalizationManager::Reset();
        game::SaveTool::Open(dir_ / "settings.json");
        game::DeviceParamUtil::SetDeviceFacts(std::make_unique<FrenchDevice>());
        game::LocalizationManager::SetTableLoader(
            [](const std::string&, const std::string& name) -> std::optional<std::string> {
                // The tables pair by position: "Level {0}" is entry 1 in English, so its
                // translation is entry 1 in French, "Niveau {0}".
                static const std::map<std::string, std::string> tables = {
                    {"en.json", R"({"txts":["Play","Level {0}","{0} of {1}","Broken {0}"]})"},
                    {"fr.json", R"({"txts":["Jouer","Niveau {0}","{0} sur {1}","Cassé {2}"]})"}};
                const auto found = tables.find(name);
                if (found == tables.end())
                    return std::nullopt;
                return found->second;
            });
        // Comes last, since the loader and the French device must be in place for the French table
        // to be chosen.
        game::LocalizationManager::Init();
    }
    void TearDown() override {
        game::LocalizationManager::Reset();
        // The save file is let go here, before the fixture's members, and with them its temp
        // folder, are destroyed.
        game::SaveTool::Detach();
        game::DeviceParamUtil::SetDeviceFacts(nullptr);
    }
    testing_support::TempDir dir_;
};

TEST_F(TranslateFormat, TranslatesThenFillsTheArguments) {
    EXPECT_EQ(UIUtils::TranslateFormat("Play"), "Jouer");
    EXPECT_EQ(UIUtils::TranslateFormat("Level {0}", 12), "Niveau 12");
    EXPECT_EQ(UIUtils::TranslateFormat("{0} of {1}", 3, "10"), "3 sur 10");
    // Without arguments the braces are left alone.
    EXPECT_EQ(UIUtils::TranslateFormat("Level {0}"), "Niveau {0}");
    // A text that is no key is formatted as it is.
    EXPECT_EQ(UIUtils::TranslateFormat("x{0}", 7), "x7");
}

TEST_F(TranslateFormat, ATranslationThatDoesNotFitItsArgumentsIsLoggedAndShownUnformatted) {
    testing_support::CapturedLog log;
    // The French entry asks for argument 2 while only argument 0 is given, so filling it fails and
    // the translated text comes back with its braces.
    EXPECT_EQ(UIUtils::TranslateFormat("Broken {0}", 1), "Cassé {2}");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "[Localization] TranslationError!"));
}

}  // namespace
