/*
 * Runs the toast against a small scene: a canvas with four named layers, a template built in code
 * and a text source that puts brackets around each key. A test adds a toast, moves the engine's
 * clock by hand and then reads the label, the icon and whether the toast's root is active. Toast
 * and UIManager hold static state, so the fixture sets it up before every test and clears it
 * afterwards.
 */
#include "ui/toast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation_clip.h"
#include "engine/canvas.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "engine/template.h"
#include "engine/time.h"
#include "framework/input_manager.h"
#include "support/captured_log.h"
#include "support/package_dir.h"
#include "ui/ui_components.h"
#include "ui/ui_manager.h"

namespace {

using game::Toast;
using game::ToastType;

std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length) {
    // The name goes into the JSON unescaped, so it must hold no quotes or backslashes. A length of
    // 0.3 is written as 0.300000, and the single rotation key of 0 gives the clip a duration
    // without any movement.
    auto clip = engine::AnimationClip::parse(
        R"({"name": ")" + name + R"(", "length": )" + std::to_string(length) +
        R"(, "tracks": [{"property": "rotation", "keys": [{"t": 0, "v": 0}]}]})");
    return std::make_shared<engine::AnimationClip>(*clip);
}

engine::Sprite Named(const std::string& name) {
    engine::Sprite sprite;
    sprite.name = name;
    return sprite;
}

// The toast template: ShopToastIn 0.3 s, ShopToastOut 0.5 s.
engine::Object* MakeToast(engine::Object& parent) {
    engine::Scene& scene = parent.scene();
    engine::Object& root = scene.create("toast", &parent);
    auto& anim = root.add_component<engine::Animation>();
    anim.set_play_automatically(false);
    anim.add_clip(Clip(Toast::ToastIn, 0.3f), Toast::ToastIn);
    anim.add_clip(Clip(Toast::ToastOut, 0.5f), Toast::ToastOut);
    auto& icons = root.add_component<game::ToastIcon>();
    icons.Normal = Named("normal");
    icons.NoAD = Named("noad");
    icons.Offline = Named("offline");
    // The inner create runs first, as an argument, so AnimLayer comes under the root and a second
    // object named toast under that. The label ends up at AnimLayer/toast/Grid/Text and the icon
    // at AnimLayer/toast/Grid/Grid/Icon.
    engine::Object& body = scene.create("toast", &scene.create("AnimLayer", &root));
    engine::Object& grid = scene.create("Grid", &body);
    scene.create("Text", &grid).add_component<engine::Label>();
    scene.create("Icon", &scene.create("Grid", &grid)).add_component<engine::Image>();
    return &root;
}

class ToastTest : public ::testing::Test {
protected:
    // Init reads the layers from the scene, so the canvas and its four children have to stand
    // first.
    void SetUp() override {
        game::InputManger::Reset();
        engine::Object& canvas = engine_.scene().create("RootCanvas");
        canvas.add_component<engine::RectTransform>();
        for (const char* name : {"RootPage", "RootPop", "RootEffect", "RootToast"})
            engine_.scene().create(name, &canvas).add_component<engine::RectTransform>();
        game::UIManager::Init(10);
        Toast::SetTemplateSource(MakeToast);
        // The brackets prove that a text went through the source: "second" must come out as
        // "[second]".
        Toast::SetTextSource([](const std::string& key) { return "[" + key + "]"; });
    }
    // Runs while engine_ is still alive, since fixture members are destroyed only after TearDown.
    void TearDown() override {
        Toast::Reset();
        Toast::SetTemplateSource(nullptr);
        Toast::SetTextSource(nullptr);
        game::UIManager::Reset();
    }
    // Needs a toast to have been added, since it follows Instance directly.
    bool Showing() { return Toast::Instance()->Root()->active_self(); }

    engine::Engine engine_;
    testing_support::CapturedLog log_;
};

TEST_F(ToastTest, ShowsTheTranslatedTextWithTheTypesIconThenGoes) {
    Toast::AddToast(ToastType::Offline, Toast::Txt_Offline);
    ASSERT_NE(Toast::Instance(), nullptr);
    EXPECT_TRUE(Showing());
    EXPECT_EQ(Toast::Instance()->TextLabel()->text(), "[Check your network!]");
    EXPECT_EQ(Toast::Instance()->IconImage()->sprite().name, "offline");
    // The checks at 1.4 s and 1.6 s bracket the end of the toast. As it goes when its 0.5 s out
    // clip ends, that clip must start between 0.9 s and 1.1 s.
    engine_.advance_seconds(1.4);
    EXPECT_TRUE(Showing());
    engine_.advance_seconds(0.2);
    EXPECT_FALSE(Showing());
}

TEST_F(ToastTest, ANewToastReplacesTheOldAndRestartsItsTime) {
    Toast::AddToast(ToastType::Normal, "first");
    Toast::AddToast(ToastType::NoAD, "second");
    EXPECT_EQ(Toast::Instance()->TextLabel()->text(), "[second]");
    EXPECT_EQ(Toast::Instance()->IconImage()->sprite().name, "noad");
    engine_.advance_seconds(1.2);  // in the out clip now
    Toast::AddToast(ToastType::Normal, "third");
    // The second toast would have been gone by 1.6 s, which is 0.4 s after the third came. Being
    // visible 1.4 s later proves that the time began anew.
    engine_.advance_seconds(1.4);
    EXPECT_TRUE(Showing());
    EXPECT_EQ(Toast::Instance()->IconImage()->sprite().name, "normal");
    engine_.advance_seconds(0.2);
    EXPECT_FALSE(Showing());
}

TEST_F(ToastTest, StaysWhileGameTimeIsStopped) {
    Toast::AddToast(ToastType::Normal, "paused");
    engine_.time().set_time_scale(0);
    // These 5 s would outlast a whole toast if game time were running; after it starts again, the
    // toast goes through its usual course.
    engine_.advance_seconds(5);
    EXPECT_TRUE(Showing());
    engine_.time().set_time_scale(1);
    engine_.advance_seconds(1.6);
    EXPECT_FALSE(Showing());
}

TEST_F(ToastTest, UnknownTypeFallsBackToTheNormalIcon) {
    Toast::AddToast(static_cast<ToastType>(7), "odd");
    EXPECT_EQ(Toast::Instance()->IconImage()->sprite().name, "normal");
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Unkonwn toast type:7"));
}

// The shipped template brings both clips: the toast fades in with the first, holds, and
// leaves with the second, gone when it ends.
TEST_F(ToastTest, TheShippedTemplatePlaysItsInClipThenItsOutClip) {
    engine::component_registry().set_sprite_source(
        [](std::string_view name) { return std::optional(Named(std::string(name))); });
    game::RegisterUIComponents();
    Toast::SetTemplateSource([](engine::Object& parent) {
        return engine::instantiate_template_file(
            parent.scene(),
            testing_support::ContentSourceDir() /
                "bundles/local/prefab_uiroot_toast_prefab/toast.json",
            &parent);
    });
    Toast::AddToast(ToastType::Normal, "hello");
    ASSERT_NE(Toast::Instance(), nullptr);
    auto* anim = Toast::Instance()->Root()->get_component<engine::Animation>();
    engine::Object* layer = Toast::Instance()->Root()->find("AnimLayer");
    ASSERT_TRUE(anim && layer && layer->get_component<engine::CanvasGroup>());
    const engine::CanvasGroup& group = *layer->get_component<engine::CanvasGroup>();
    const double in = anim->length(Toast::ToastIn);
    const double out = anim->length(Toast::ToastOut);
    ASSERT_GT(in, 0);
    ASSERT_GT(out, 0);
    // An in clip as long as kShowSeconds would run into the out clip and leave nothing to wait for
    // in the second step below.
    ASSERT_LT(in, Toast::kShowSeconds);
    EXPECT_TRUE(anim->is_playing(Toast::ToastIn));
    EXPECT_EQ(group.alpha(), 0);  // the in clip's first pose
    engine_.advance_seconds(in + 0.05);
    EXPECT_FALSE(anim->is_playing());
    EXPECT_EQ(group.alpha(), 1);
    // With the step before, this reaches 0.05 s past kShowSeconds, when the out clip has just
    // begun. The next step is as long as that clip and so ends 0.05 s after it.
    engine_.advance_seconds(Toast::kShowSeconds - in);
    EXPECT_TRUE(anim->is_playing(Toast::ToastOut));
    EXPECT_TRUE(Showing());
    engine_.advance_seconds(out);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(group.alpha(), 0);
    engine::reset_component_registry();
}

// A new root canvas (the old one went with its scene) gets a toast of its own; the old
// toast is gone with its layer and must not be reached.
TEST_F(ToastTest, ANewToastLayerGetsANewToast) {
    Toast::AddToast(ToastType::Normal, "before");
    ASSERT_NE(Toast::Instance(), nullptr);
    engine_.scene().find("RootCanvas")->destroy();
    engine_.advance_frames(2);
    engine::Object& canvas = engine_.scene().create("RootCanvas");
    canvas.add_component<engine::RectTransform>();
    for (const char* name : {"RootPage", "RootPop", "RootEffect", "RootToast"})
        engine_.scene().create(name, &canvas).add_component<engine::RectTransform>();
    game::UIManager::Init(10);
    Toast::AddToast(ToastType::Normal, "after");
    ASSERT_NE(Toast::Instance(), nullptr);
    // The Toast component sits on the layer object itself, so comparing the two objects shows that
    // the new toast belongs to the new canvas.
    EXPECT_EQ(&Toast::Instance()->object(), &game::UIManager::RootToast()->object());
    EXPECT_TRUE(Showing());
    EXPECT_EQ(Toast::Instance()->TextLabel()->text(), "[after]");
}

}  // namespace
