/*
 * Checks animation clips from JSON text to moving objects. Parsing turns the text into tracks and
 * events, sampling writes the values for one moment onto the objects found by path under a root,
 * and the Animation component moves time forward with the engine's frames, sampling and firing
 * events on the way. Most tests share one view hierarchy and one pop-up clip, so the expected
 * numbers all trace back to that clip's keys.
 */
#include "engine/animation.h"

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A pop-up's show clip: the panel scales up with an overshoot, the whole view fades in,
// the close button appears late, the icon swaps pictures, and two events mark moments.
constexpr const char* kPopIn = R"({
  "name": "Common_Pop_In",
  "tracks": [
    {"path": "popup", "property": "scale",
     "keys": [{"t": 0, "v": [0.5, 0.5]}, {"t": 0.2, "v": [1.1, 1.1]}, {"t": 0.4, "v": [1, 1]}]},
    {"path": "", "property": "group_alpha", "keys": [{"t": 0, "v": 0}, {"t": 0.1, "v": 1}]},
    {"path": "popup", "property": "anchored_position",
     "keys": [{"t": 0, "v": [0, -100], "out": [0, 0]}, {"t": 0.4, "v": [0, 0], "in": [0, 0]}]},
    {"path": "popup/close", "property": "active",
     "keys": [{"t": 0, "v": false}, {"t": 0.3, "v": true}]},
    {"path": "popup/icon", "property": "sprite",
     "keys": [{"t": 0, "v": "coin_a"}, {"t": 0.25, "v": "coin_b"}]},
    {"path": "popup/icon", "property": "color", "keys": [{"t": 0, "v": [1, 0, 0]}, {"t": 0.4, "v": [0, 0, 1]}]},
    {"path": "missing/child", "property": "rotation", "keys": [{"t": 0, "v": 0}, {"t": 0.4, "v": 90}]}
  ],
  "events": [{"t": 0.35, "name": "OnNearlyShown", "int": 7}, {"t": 0, "name": "OnStart", "string": "go"}],
  "length": 0.5
})";

// Stands in as the sprite lookup handed to the parser. Both known names share one texture and
// differ in name alone, which is why the tests compare sprite names; an unknown name gives no
// sprite.
std::optional<engine::Sprite> find_sprite(std::string_view name) {
    static const auto texture = engine::Texture::create(engine::Bitmap(4, 4, {255, 255, 255, 255}),
                                                        engine::TextureFilter::Nearest);
    if (name != "coin_a" && name != "coin_b")
        return std::nullopt;
    engine::Sprite sprite = engine::Sprite::whole(texture);
    sprite.name = std::string(name);
    return sprite;
}

// Builds the objects that the clip's paths name. Nothing is called "missing", so each sample also
// shows that a track without a target is passed over.
class Clips : public ::testing::Test {
protected:
    // Uses EXPECT because the fatal ASSERT macros return from the function, which a constructor
    // does not allow.
    Clips() {
        view.add_component<engine::RectTransform>();
        group = &view.add_component<engine::CanvasGroup>();
        popup_rect = &popup.add_component<engine::RectTransform>();
        icon_renderer = &icon.add_component<engine::SpriteRenderer>();
        std::string error;
        auto parsed = engine::AnimationClip::parse(kPopIn, &error, find_sprite);
        EXPECT_TRUE(parsed) << error;
        clip = std::make_shared<engine::AnimationClip>(std::move(*parsed));
    }

    // Must stay the first member: the references below are made from its scene in declaration
    // order, and the engine is destroyed after the members that follow it.
    engine::Engine e;
    engine::Object& view = e.scene().create("PopView");
    engine::Object& popup = view.create_child("popup");
    engine::Object& close = popup.create_child("close");
    engine::Object& icon = popup.create_child("icon");
    engine::CanvasGroup* group = nullptr;
    engine::RectTransform* popup_rect = nullptr;
    engine::SpriteRenderer* icon_renderer = nullptr;
    std::shared_ptr<engine::AnimationClip> clip;
};

// The pose expected at one moment: one scale for both x and y, the view's group alpha, and the
// panel's anchored y.
struct PoseCase {
    float time;
    float scale;
    float alpha;
    float y;
    bool close_active;
    const char* sprite;
};

TEST_F(Clips, SamplingAtATimeGivesTheKeyedValues) {
    // Without tangents, values run straight between keys: at 0.1 the scale is halfway from 0.5 to
    // 1.1, so 0.8. Position has zero tangents at both ends and eases: a quarter of the way gives
    // 0.25 * 0.25 * (3 - 0.5) = 0.15625, so -100 becomes -84.375, where a straight line would give
    // -75. Active and sprite switch at their key with nothing between, and time 9 holds the last
    // pose.
    const PoseCase cases[] = {
        {0, 0.5f, 0, -100, false, "coin_a"},   {0.1f, 0.8f, 1, -84.375f, false, "coin_a"},
        {0.2f, 1.1f, 1, -50, false, "coin_a"}, {0.3f, 1.05f, 1, -15.625f, true, "coin_b"},
        {0.4f, 1, 1, 0, true, "coin_b"},       {9, 1, 1, 0, true, "coin_b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        clip->sample(view, c.time);
        EXPECT_NEAR(popup_rect->local_scale().x, c.scale, 1e-5);
        EXPECT_NEAR(popup_rect->local_scale().y, c.scale, 1e-5);
        EXPECT_FLOAT_EQ(popup_rect->local_scale().z, 1);  // not keyed
        EXPECT_NEAR(group->alpha(), c.alpha, 1e-5);
        EXPECT_NEAR(popup_rect->anchored_position().y, c.y, 1e-3);
        EXPECT_EQ(close.active_self(), c.close_active);
        EXPECT_EQ(icon_renderer->sprite().name, c.sprite);
    }
    // Halfway between red at 0 and blue at 0.4. The keys give three numbers, so alpha is left at
    // 1.
    clip->sample(view, 0.2f);
    EXPECT_NEAR(icon_renderer->color().r, 0.5f, 1e-5);
    EXPECT_NEAR(icon_renderer->color().b, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(icon_renderer->color().a, 1);
}

TEST_F(Clips, LengthAndEventsComeFromTheAsset) {
    EXPECT_EQ(clip->name(), "Common_Pop_In");
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    ASSERT_EQ(clip->events().size(), 2u);
    // The asset lists the event at 0.35 first; the parser puts events in time order, which
    // playback counts on. The stated length of 0.5 also holds although the last key is at 0.4.
    EXPECT_EQ(clip->events()[0].name, "OnStart");
    EXPECT_EQ(clip->events()[0].string_value, "go");
    EXPECT_EQ(clip->events()[1].int_value, 7);

    // Without "length" a clip lasts to its last key or event.
    auto plain = engine::AnimationClip::parse(
        R"({"tracks": [{"property": "rotation", "keys": [{"t": 0.7, "v": 3}]}],
            "events": [{"t": 0.9, "name": "End"}]})");
    ASSERT_TRUE(plain);
    // The event at 0.9 lies past the last key at 0.7, so the event decides.
    EXPECT_FLOAT_EQ(plain->length(), 0.9f);
}

TEST_F(Clips, AnAnimationPlaysByNameFiresEventsAndEndsOnItsLastPose) {
    auto& animation = view.add_component<engine::Animation>();
    animation.add_clip(clip);
    std::vector<std::string> events;
    // Records the time seen inside the handler, to pin down when in a frame the events fire.
    animation.set_event_handler([&](const engine::ClipEvent& ev) {
        events.push_back(ev.name + "@" + std::to_string(animation.time()));
    });
    // An unknown name is reported by the return value.
    EXPECT_FALSE(animation.play("Nope"));
    ASSERT_TRUE(animation.play("Common_Pop_In"));
    // The first pose shows at once.
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    EXPECT_DOUBLE_EQ(animation.length("Common_Pop_In"), 0.5);

    e.advance_frames(2, 0.1);
    EXPECT_TRUE(animation.is_playing("Common_Pop_In"));
    EXPECT_NEAR(popup_rect->local_scale().x, 1.1f, 1e-5);
    e.advance_frames(2, 0.1);
    // The fourth frame runs from 0.3 to 0.4 and passes the event at 0.35, yet the handler reads
    // 0.3: events fire before the component's time moves on. The event at 0 likewise fires in the
    // first frame.
    EXPECT_EQ(events, (std::vector<std::string>{"OnStart@0.000000", "OnNearlyShown@0.300000"}));
    // Goes from 0.4 to 0.55, past the end at 0.5. The clip stops on its last pose, does not return
    // to the first, and fires nothing again.
    e.advance_frames(1, 0.15);
    EXPECT_FALSE(animation.is_playing());
    EXPECT_FLOAT_EQ(popup_rect->local_scale().x, 1);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(Clips, StopHoldsThePoseAndSetTimeWithSampleShowsAnyMoment) {
    auto& animation = view.add_component<engine::Animation>();
    // The name given here replaces the clip's own, so it is played as "Show".
    animation.add_clip(clip, "Show");
    int fired = 0;
    animation.set_event_handler([&](const engine::ClipEvent&) { ++fired; });
    animation.play("Show");
    e.advance_frames(1, 0.2);
    // Stopping sets the time back to 0 but leaves the objects as they are: the scale reached at
    // 0.2 is still there five frames later.
    animation.stop();
    e.advance_frames(5, 0.1);
    EXPECT_NEAR(popup_rect->local_scale().x, 1.1f, 1e-5);
    EXPECT_EQ(animation.time(), 0);

    // The view base's way of showing a fraction: play, move the time, sample, stop.
    animation.play("Show");
    // A fraction of 0.6 over a length of 0.5 is the moment 0.3, where the scale is 1.05 and the
    // close button has just come on. Setting the time fires none of the events it jumps over.
    animation.set_time(0.5 * 0.6);
    animation.sample();
    // Without this stop the frames below would carry on playing from 0.3 and change the pose.
    animation.stop();
    EXPECT_NEAR(popup_rect->local_scale().x, 1.05f, 1e-5);
    EXPECT_TRUE(close.active_self());
    e.advance_frames(3);
    EXPECT_NEAR(popup_rect->local_scale().x, 1.05f, 1e-5);
    EXPECT_EQ(fired, 1);  // only the first play's start event
}

TEST_F(Clips, LoopingClipsWrapAndFireTheirEventsEachPlay) {
    auto loop = engine::AnimationClip::parse(R"({"name": "Breath", "wrap": "loop", "length": 1,
        "tracks": [{"property": "rotation", "keys": [{"t": 0, "v": 0}, {"t": 1, "v": 100}]}],
        "events": [{"t": 0.5, "name": "Half"}]})");
    ASSERT_TRUE(loop);
    auto& spinner = e.scene().create("spinner");
    auto& transform = spinner.add_component<engine::Transform>();
    auto& animation = spinner.add_component<engine::Animation>();
    animation.add_clip(std::make_shared<engine::AnimationClip>(*loop));
    int halves = 0;
    animation.set_event_handler([&](const engine::ClipEvent&) { ++halves; });
    // With no name given, the default clip plays, here the one clip added.
    animation.play();
    // Five frames of 0.25 make 1.25, which wraps to 0.25 and a rotation of 25 out of 100. The
    // event at 0.5 has been passed once by then.
    e.advance_frames(5, 0.25);
    EXPECT_NEAR(transform.local_rotation(), 25, 1e-3);
    EXPECT_EQ(halves, 1);
    e.advance_frames(1, 2.5);  // from 0.25 to 2.75: three more passes over the half-way event
    EXPECT_EQ(halves, 4);
    EXPECT_TRUE(animation.is_playing());
}

TEST_F(Clips, AnEventHandlerMayPlayAnotherClip) {
    auto out = engine::AnimationClip::parse(R"({"name": "Out", "tracks": [
        {"path": "", "property": "group_alpha", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]}]})");
    ASSERT_TRUE(out);
    auto& animation = view.add_component<engine::Animation>();
    animation.add_clip(clip);
    animation.add_clip(std::make_shared<engine::AnimationClip>(*out));
    animation.set_event_handler([&](const engine::ClipEvent& ev) {
        if (ev.name == "OnNearlyShown")
            animation.play("Out");
    });
    animation.play("Common_Pop_In");
    // The fourth frame crosses 0.35, so "Out" starts in the middle of the old clip's update. That
    // update must not go on to overwrite the new clip or its pose.
    e.advance_frames(4, 0.1);
    EXPECT_TRUE(animation.is_playing("Out"));
    // Exactly 1 is the first pose of "Out": the rest of the frame after the event is not carried
    // over, and half a second later alpha is 0.5.
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    e.advance_frames(1, 0.5);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-5);
}

// The handler runs from inside the component it destroys, so the event loop has to notice that
// before it goes on to the next event. Destroying the component and destroying its object are
// separate routes, and both are tried.
TEST_F(Clips, NoEventFiresAfterAHandlerDestroysItsAnimation) {
    // One long frame passes both events; the first handler ends the view.
    for (const bool whole_object : {false, true}) {
        SCOPED_TRACE(whole_object ? "object destroyed" : "component destroyed");
        auto& holder = e.scene().create("holder");
        auto& animation = holder.add_component<engine::Animation>();
        animation.add_clip(clip);
        std::vector<std::string> events;
        animation.set_event_handler([&](const engine::ClipEvent& ev) {
            events.push_back(ev.name);
            if (whole_object)
                holder.destroy();
            else
                animation.destroy();
        });
        animation.play();
        // A step of 0.4 covers the events at 0 and 0.35 together; shorter frames would put them in
        // different updates and prove less.
        e.advance_frames(1, 0.4);
        EXPECT_EQ(events, (std::vector<std::string>{"OnStart"}));
    }
}

TEST_F(Clips, PlayingAutomaticallyStartsTheDefaultClipWhenEnabled) {
    auto& hand = e.scene().create("hand");
    // Switched off before the component is added, so that switching it on is what starts the clip.
    hand.set_active(false);
    auto& transform = hand.add_component<engine::Transform>();
    auto& animation = hand.add_component<engine::Animation>();
    auto spin = engine::AnimationClip::parse(
        R"({"name": "Point", "tracks": [{"property": "rotation", "keys": [{"t": 0, "v": 30}, {"t": 1, "v": 0}]}]})");
    animation.add_clip(std::make_shared<engine::AnimationClip>(*spin));
    hand.set_active(true);
    // No frame has run yet: the clip is playing and its first pose of 30 degrees is in place as
    // soon as the object becomes active.
    EXPECT_TRUE(animation.is_playing("Point"));
    EXPECT_FLOAT_EQ(transform.local_rotation(), 30);
}

// A clip to refuse, with a piece of text that the error message must contain.
struct BadClip {
    const char* json;
    const char* error;
};

TEST(ClipAssets, BadClipsAreRefusedWithAReason) {
    // Parsing works in wider numbers than the clip stores: 1e39 fits a double but is past the
    // largest float, about 3.4e38. The limit holds for times, values, tangents and event times
    // alike.
    const BadClip cases[] = {
        {R"([1, 2])", "object"},
        {R"({"tracks": [{"property": "wobble", "keys": [{"t": 0, "v": 1}]}]})", "unknown property"},
        {R"({"tracks": [{"property": "scale", "keys": []}]})", "no keys"},
        {R"({"tracks": [{"property": "scale", "keys": [{"v": [1, 1]}]}]})", "time"},
        {R"({"tracks": [{"property": "scale", "keys": [{"t": 0, "v": [1, 1]}, {"t": 1, "v": 2}]}]})",
         "wrong size"},
        {R"({"tracks": [{"property": "active", "keys": [{"t": 0, "v": 1}]}]})", "true or false"},
        {R"({"events": [{"t": 0}]})", "name"},
        {R"({"wrap": "bounce"})", "wrap"},
        {R"({"length": -1})", "length"},
        // Numbers past a float's range would become infinities (or worse) in the clip.
        {R"({"tracks": [{"property": "scale", "keys": [{"t": 1e300, "v": [1, 1]}]}]})", "time"},
        {R"({"tracks": [{"property": "active", "keys": [{"t": -1e300, "v": true}]}]})", "time"},
        {R"({"tracks": [{"property": "scale", "keys": [{"t": 0, "v": [1e300, 1]}]}]})", "range"},
        {R"({"tracks": [{"property": "alpha", "keys": [{"t": 0, "v": 1, "in": 1e39}]}]})", "range"},
        {R"({"events": [{"t": 1e300, "name": "far"}]})", "time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // No sprite lookup is passed, since none of these clips names a sprite.
        EXPECT_FALSE(engine::AnimationClip::parse(c.json, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Text that is not JSON at all is refused too; the wording of that message is not fixed here.
    std::string error;
    EXPECT_FALSE(engine::AnimationClip::parse("{not json", &error));
}

// A sprite name that cannot be found does not spoil the whole clip: parsing succeeds, the name is
// logged, and the key is left out.
TEST(ClipAssets, AnUnknownSpriteIsLoggedAndItsKeysSkipped) {
    testing_support::CapturedLog log;
    engine::Engine e;
    auto clip = engine::AnimationClip::parse(
        R"({"tracks": [{"property": "sprite", "keys": [{"t": 0, "v": "nowhere"}]}]})", nullptr,
        find_sprite);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "nowhere"));
    auto& object = e.scene().create("icon");
    auto& renderer = object.add_component<engine::SpriteRenderer>();
    // Gives the renderer a known picture first, so that a sample which wrongly cleared or replaced
    // it would show.
    renderer.set_sprite(*find_sprite("coin_a"));
    clip->sample(object, 0);
    EXPECT_EQ(renderer.sprite().name, "coin_a");
}

}  // namespace
