#include "engine/skeleton_animation.h"

#include "drawing_fixtures.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/null_device.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A bag in two layers: a back, and a front on a lid bone; colour skins "00" and "01"
// re-skin the front, the back comes from the default skin.
constexpr const char* kBag = R"({
  "bones": [{"name": "root"}, {"name": "lid", "parent": "root", "y": 2}],
  "slots": [{"name": "back", "bone": "root", "attachment": "back"},
            {"name": "front", "bone": "lid", "attachment": "bag", "color": [1, 1, 1, 1]}],
  "skins": {
    "default": {"back": {"back": {"sprite": "bag_back", "size": [2, 4]}},
                "front": {"bag": {"sprite": "bag_plain"}}},
    "00": {"front": {"bag": {"sprite": "bag_00", "x": 0.5}}},
    "01": {"front": {"bag": {"sprite": "bag_01"}}}
  },
  "animations": {
    "In": {"duration": 0.5,
           "bones": {"lid": {"rotate": [{"t": 0, "v": 90}, {"t": 0.5, "v": 0}],
                             "translate": [{"t": 0, "v": [0, 3]}, {"t": 0.5, "v": [0, 0]}]}},
           "slots": {"front": {"alpha": [{"t": 0, "v": 0}, {"t": 0.25, "v": 1}]}}},
    "Out": {"slots": {"front": {"attachment": [{"t": 0, "v": "bag"}, {"t": 0.3, "v": null}]}}},
    "Idle": {"duration": 0.25, "bones": {"root": {"scale": [{"t": 0, "v": [1, 1]}, {"t": 0.25, "v": [2, 2]}]}}}
  }
})";

std::optional<engine::Sprite> find_sprite(std::string_view name) {
    static std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> textures;
    auto& texture = textures[std::string(name)];
    if (!texture)
        texture = engine::Texture::create(engine::Bitmap(2, 2, drawing::kWhite));
    engine::Sprite sprite = engine::Sprite::whole(texture, 1);
    sprite.name = std::string(name);
    return sprite;
}

std::shared_ptr<const engine::RigData> bag_rig() {
    std::string error;
    auto rig = engine::RigData::parse(kBag, &error, find_sprite);
    EXPECT_TRUE(rig) << error;
    return std::make_shared<const engine::RigData>(std::move(*rig));
}

class Rigs : public ::testing::Test {
protected:
    Rigs() { bag.set_data(bag_rig()); }

    const std::string& front_sprite() { return bag.skeleton()->attachment(1)->sprite_name; }

    engine::Engine e;
    engine::SkeletonAnimation& bag =
        e.scene().create("bag").add_component<engine::SkeletonAnimation>();
};

TEST_F(Rigs, ARigSwitchesSkinsByName) {
    EXPECT_EQ(bag.skeleton()->data().skins().size(), 3u);
    EXPECT_EQ(front_sprite(), "bag_plain");
    ASSERT_TRUE(bag.skeleton()->set_skin("01"));
    EXPECT_EQ(front_sprite(), "bag_01");
    // What the skin lacks comes from the default skin.
    EXPECT_EQ(bag.skeleton()->attachment(0)->sprite_name, "bag_back");
    EXPECT_TRUE(bag.skeleton()->set_skin("00"));
    EXPECT_EQ(front_sprite(), "bag_00");
    EXPECT_FLOAT_EQ(bag.skeleton()->attachment(1)->x, 0.5f);
    EXPECT_FALSE(bag.skeleton()->set_skin("99"));
    EXPECT_EQ(bag.skeleton()->skin(), "00");

    // A skin change keeps the slots' colours, so a fade an animation made stays.
    bag.skeleton()->find_slot("front")->color.a = 0.25f;
    bag.skeleton()->set_skin("01");
    EXPECT_FLOAT_EQ(bag.skeleton()->find_slot("front")->color.a, 0.25f);

    // A fresh skeleton starts with the initial skin.
    bag.set_initial_skin("00");
    bag.initialize();
    EXPECT_EQ(front_sprite(), "bag_00");
    EXPECT_FLOAT_EQ(bag.skeleton()->find_slot("front")->color.a, 1);
}

TEST_F(Rigs, ANonLoopingAnimationReportsCompletionOnceAtItsEnd) {
    auto entry = bag.state()->set_animation(0, "In", false);
    ASSERT_TRUE(entry);
    int completions = 0;
    entry->on_complete([&] { ++completions; });
    e.advance_frames(3, 0.125);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(entry->is_complete());
    e.advance_frames(1, 0.125);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(entry->is_complete());
    e.advance_frames(10, 0.125);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(entry->track_time(), 1.75f);
    // The end pose holds.
    EXPECT_NEAR(bag.skeleton()->find_bone("lid")->rotation, 0, 1e-5);
}

TEST_F(Rigs, ALoopingAnimationReportsEveryLoopAndACallbackMayChainTheNext) {
    auto in = bag.state()->set_animation(0, "In", false);
    int loops = 0;
    in->on_complete(
        [&] { bag.state()->set_animation(0, "Idle", true)->on_complete([&] { ++loops; }); });
    e.advance_frames(4, 0.125);
    EXPECT_EQ(bag.state()->current(0)->animation_name(), "Idle");
    e.advance_frames(8, 0.125);  // one second of a quarter-second loop
    EXPECT_EQ(loops, 4);
}

TEST_F(Rigs, TracksPoseBonesAndSlotsAsTheAnimationGoes) {
    bag.state()->set_animation(0, "In", false);
    e.advance_frames(1, 0.125);  // a quarter in
    const auto* lid = bag.skeleton()->find_bone("lid");
    EXPECT_NEAR(lid->rotation, 67.5f, 1e-4);
    EXPECT_NEAR(lid->y, 2 + 2.25f, 1e-4);  // setup 2, plus the keyed offset
    EXPECT_NEAR(bag.skeleton()->find_slot("front")->color.a, 0.5f, 1e-5);
    // The lid's world place follows its parent: straight above the root.
    EXPECT_NEAR(lid->world.ty, 4.25f, 1e-4);

    bag.state()->set_animation(1, "Out", false);
    e.advance_frames(3, 0.125);
    EXPECT_EQ(bag.skeleton()->attachment(1), nullptr);
    EXPECT_EQ(bag.skeleton()->attachment_name(1), "");

    bag.state()->clear_tracks();
    bag.skeleton()->set_to_setup_pose();
    e.advance_frames(1);
    EXPECT_FLOAT_EQ(lid->rotation, 0);
    EXPECT_FLOAT_EQ(lid->y, 2);
    EXPECT_EQ(front_sprite(), "bag_plain");
}

TEST_F(Rigs, AnUnknownAnimationIsLoggedAndGivesNoEntry) {
    testing_support::CapturedLog log;
    EXPECT_FALSE(bag.state()->set_animation(0, "Fly", false));
    EXPECT_FALSE(bag.state()->set_animation(-1, "In", false));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Fly"));
}

TEST(RigDrawing, SlotsDrawInSlotOrderAsOneRendererInItsSortingOrder) {
    auto device = std::make_unique<engine::NullDevice>();
    auto* null = device.get();
    engine::Graphics graphics(std::move(device));
    engine::Scene scene;
    auto& rig = scene.create("bag").add_component<engine::SkeletonAnimation>();
    rig.set_data(bag_rig());
    rig.set_sorting_order(5);
    auto& cover = scene.create("cover").add_component<engine::SpriteRenderer>();
    cover.set_sprite(*find_sprite("cover"));
    cover.set_sorting_order(1);
    graphics.render(scene);
    ASSERT_EQ(null->last_screen_batches().size(), 3u);
    EXPECT_EQ(null->last_screen_batches()[0].state.texture, find_sprite("cover")->texture.get());
    EXPECT_EQ(null->last_screen_batches()[1].state.texture, find_sprite("bag_back")->texture.get());
    EXPECT_EQ(null->last_screen_batches()[2].state.texture,
              find_sprite("bag_plain")->texture.get());

    // A slot faded out draws nothing.
    rig.skeleton()->find_slot("front")->color.a = 0;
    graphics.render(scene);
    EXPECT_EQ(null->last_screen_batches().size(), 2u);
    engine::reset_screen();
}

struct BadRig {
    const char* json;
    const char* error;
};

TEST(RigAssets, BadRigsAreRefusedWithAReason) {
    const BadRig cases[] = {
        {R"({"bones": []})", "bones"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "distinct"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "parent"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", "no such bone"},
        {R"({"bones": [{"name": "a"}], "skins": {"k": {"nope": {}}}})", "no slot"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"bones": {"a": {"rotate": [{"t": 0, "v": [1, 2]}]}}}}})",
         "rotate"},
        {R"({"bones": [{"name": "a"}], "animations": {"m": {"duration": -2}}})", "duration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_FALSE(engine::RigData::parse(c.json, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
