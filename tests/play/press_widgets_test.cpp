// The press animations of buttons and the rating prompt's star and like button, on objects
// built here.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/animation_clip.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/tween.h"
#include "play/btn_click_anim.h"
#include "play/rate_widgets.h"
#include "support/captured_log.h"

namespace {

// One simulated frame lasts a sixtieth of a second, so Frames(20) advances about 0.333 s; the
// frame counts in the tests are chosen against clip lengths on that basis.
constexpr double kFrame = 1.0 / 60.0;

// Builds the clip as JSON text and runs it through the real parser. The single track has an empty
// path and two keys, at 0 and at length, scaling x and y alike while z stays 1. The name is pasted
// in unescaped, so it must not hold quotes or backslashes.
std::shared_ptr<const engine::AnimationClip> ScaleClip(const std::string& name, float from,
                                                       float to, float length) {
    const std::string json = R"({"name": ")" + name + R"(", "length": )" + std::to_string(length) +
                             R"(, "tracks": [{"path": "", "property": "scale", "keys": [)"
                             R"({"t": 0, "v": [)" +
                             std::to_string(from) + "," + std::to_string(from) +
                             R"(, 1]}, {"t": )" + std::to_string(length) + R"(, "v": [)" +
                             std::to_string(to) + "," + std::to_string(to) + R"(, 1]}]}]})";
    auto clip = engine::AnimationClip::parse(json);
    EXPECT_TRUE(clip.has_value()) << json;
    return std::make_shared<engine::AnimationClip>(*clip);
}

engine::Object& UIObject(engine::Scene& scene, const std::string& name,
                         engine::Object* parent = nullptr) {
    engine::Object& o = scene.create(name, parent);
    o.add_component<engine::RectTransform>();
    return o;
}

class PressWidgets : public ::testing::Test {
protected:
    void Frames(int n) { engine_.advance_frames(n, kFrame); }

    // Declared before tweens_, which is constructed from it and must be destroyed first.
    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    testing_support::CapturedLog log_;
};

enum class Kind { ScaleBig, ScaleSmall, Bg };

// Plain pointers to things the scene owns; neither may be used once the button has been destroyed.
struct Built {
    game::BtnClickAnim* press = nullptr;
    engine::Object* animated = nullptr;
};

// A button whose animated child carries the down and up clips.
Built MakeButton(engine::Scene& scene, Kind kind) {
    engine::Object& button = UIObject(scene, "button");
    // The child's name depends on the kind, and the press component is expected to end up with
    // this child's Animation as its ani. The child and its clips are therefore complete before the
    // component is added.
    engine::Object& child = UIObject(scene, kind == Kind::Bg ? "clickImg" : "btn", &button);
    child.add_component<engine::Image>();
    auto& anim = child.add_component<engine::Animation>();
    anim.add_clip(ScaleClip("down", 1, 0.9f, 0.1f), "down");
    anim.add_clip(ScaleClip("up", 0.9f, 1, 0.2f), "up");
    game::BtnClickAnim* press = nullptr;
    switch (kind) {
        case Kind::ScaleBig:
            press = &button.add_component<game::BtnClickAnim_ScaleBig>();
            break;
        case Kind::ScaleSmall:
            press = &button.add_component<game::BtnClickAnim_ScaleSmall>();
            break;
        case Kind::Bg:
            press = &button.add_component<game::BtnClickAnim_Bg>();
            break;
    }
    press->pointerDown = "down";
    press->pointerUp = "up";
    return {press, &child};
}

TEST_F(PressWidgets, AQuickReleaseLeavesTheReleaseClipPlayingFromItsStart) {
    for (Kind kind : {Kind::ScaleBig, Kind::ScaleSmall, Kind::Bg}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Built b = MakeButton(engine_.scene(), kind);
        Frames(1);
        ASSERT_NE(b.press->ani, nullptr);
        EXPECT_EQ(b.press->ani, b.animated->get_component<engine::Animation>());
        EXPECT_FALSE(b.press->ani->play_automatically());
        b.press->on_pointer_down({});
        EXPECT_TRUE(b.press->ani->is_playing("down"));
        // Two frames are about 0.033 s of the 0.1 s down clip, so the release arrives while that
        // clip is still running.
        Frames(2);
        b.press->on_pointer_up({});
        EXPECT_TRUE(b.press->ani->is_playing("up"));
        EXPECT_EQ(b.press->ani->time(), 0);
        // About 0.333 s outlasts the 0.2 s up clip, so the scale must have reached its last key,
        // 1.
        Frames(20);
        EXPECT_FLOAT_EQ(engine::Transform::of(*b.animated)->local_scale().x, 1);
        // Each kind gets its own button, and the previous one is destroyed before the next pass
        // builds another.
        b.press->object().destroy();
        Frames(1);
    }
}

TEST_F(PressWidgets, ClipsFromCodeAreAddedOnlyUnderNamesTheAnimationLacks) {
    engine::Object& button = UIObject(engine_.scene(), "button");
    engine::Object& btn = UIObject(engine_.scene(), "btn", &button);
    auto& anim = btn.add_component<engine::Animation>();
    auto authored = ScaleClip("up", 1, 2, 0.5f);
    anim.add_clip(authored, "up");
    // The button stays inactive while the names and clips are assigned, so they are in place when
    // it is activated. No frame passes before the checks, so activation itself has to add the
    // clips.
    button.set_active(false);
    auto& press = button.add_component<game::BtnClickAnim_ScaleBig>();
    press.pointerDown = "down";
    press.pointerUp = "up";
    press.pointerDownClip = ScaleClip("down", 1, 1.1f, 0.1f);
    // This clip calls itself "other", but pointerUp is the name that counts here. Since "up" is
    // already taken by the authored clip, that one must stay, which the pointer comparison below
    // confirms.
    press.pointerUpClip = ScaleClip("other", 1, 3, 0.1f);
    button.set_active(true);
    ASSERT_NE(anim.clip("down"), nullptr);
    EXPECT_EQ(anim.clip("up"), authored.get());
}

TEST_F(PressWidgets, EnablingPutsTheButtonBackAtRest) {
    Built big = MakeButton(engine_.scene(), Kind::ScaleBig);
    Frames(1);
    // A scale of 0.5 stands in for a button left partway through a press; toggling the component
    // must restore 1 without a frame passing.
    engine::Transform::of(*big.animated)->set_local_scale({0.5f, 0.5f, 1});
    big.press->set_enabled(false);
    big.press->set_enabled(true);
    EXPECT_FLOAT_EQ(engine::Transform::of(*big.animated)->local_scale().x, 1);

    // A background press without its image makes one, first among the children, unseen.
    engine::Object& plain = UIObject(engine_.scene(), "plain");
    // The label exists before the press component, so finding clickImg at child 0 shows that it
    // was put ahead of existing children rather than appended.
    UIObject(engine_.scene(), "label", &plain);
    auto& bg = plain.add_component<game::BtnClickAnim_Bg>();
    ASSERT_NE(bg.clickImg, nullptr);
    EXPECT_EQ(&plain.child(0), &bg.clickImg->object());
    EXPECT_EQ(plain.child(0).name(), "clickImg");
    EXPECT_EQ(bg.clickImg->color().a, 0);
    ASSERT_NE(bg.ani, nullptr);
}

// A row that records what its stars asked.
class Row : public game::IRateStarRow {
public:
    // Kept in call order, so one comparison checks the calls, their arguments, their sequence and
    // that nothing extra was asked.
    std::vector<std::string> calls;
    void OnStarTouched(int n) override { calls.push_back("touched " + std::to_string(n)); }
    void SelectStarsTweened(int n) override { calls.push_back("tweened " + std::to_string(n)); }
};

game::CtrStar& MakeStar(engine::Scene& scene) {
    engine::Object& o = UIObject(scene, "Star");
    // Inactive until the layer, its images and the CtrStar are all in place, so activation sees
    // the finished hierarchy.
    o.set_active(false);
    engine::Object& layer = UIObject(scene, "animLayer", &o);
    // Only the scale-in clip is supplied; the test relies on the fade-in clip being absent.
    layer.add_component<engine::Animation>().add_clip(ScaleClip("PopRate_StarScaleIn", 0, 1, 0.25f),
                                                      "PopRate_StarScaleIn");
    UIObject(scene, "bg", &layer).add_component<engine::Image>();
    UIObject(scene, "star", &layer).add_component<engine::Image>();
    auto& star = o.add_component<game::CtrStar>();
    o.set_active(true);
    return star;
}

TEST_F(PressWidgets, AStarAsksItsRowByWhetherTheRowHasSettled) {
    Row row;
    game::CtrStar& star = MakeStar(engine_.scene());
    star.Init(&row, 3);
    star.on_pointer_enter({});
    star.on_pointer_down({});
    star.settled = true;
    star.on_pointer_enter({});
    star.on_pointer_down({});
    // Four pointer events, two on each side of settled, must yield exactly these two calls, both
    // carrying the 3 passed to Init.
    EXPECT_EQ(row.calls, (std::vector<std::string>{"touched 3", "tweened 3"}));

    // The return value is the clip's length, 0.25 s as built in MakeStar. A missing clip gives 0
    // and logs an error instead.
    EXPECT_FLOAT_EQ(star.PlayScaleIn(), 0.25f);
    EXPECT_EQ(star.PlayFadeIn(), 0);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "No anim namePopRate_StarFadeIn"));

    star.SetShownImmediate(false);
    EXPECT_EQ(star.star->color().a, 0);
    star.TweenShown(true);
    // After 3 frames, 0.05 s, the alpha must be strictly between its ends; after 13 in all, about
    // 0.217 s, it must be exactly 1.
    Frames(3);
    EXPECT_GT(star.star->color().a, 0);
    EXPECT_LT(star.star->color().a, 1);
    Frames(10);
    EXPECT_EQ(star.star->color().a, 1);
    EXPECT_FLOAT_EQ(engine::Transform::of(star.star->object())->local_scale().x, 1);
}

}  // namespace
