/*
 * Logs a fatal start error and builds a full-screen message from plain engine objects. A static
 * state remembers that a failure was shown and its first reason, so the screen is built once
 * however often it is asked for. The root component recolours the main camera when enabled and
 * gives it back its old colour when disabled.
 */
#include "ui/start_failure.h"

#include "engine/canvas.h"
#include "engine/font_registry.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

// Above every layer of the start scene.
constexpr int kSortingOrder = 32000;
constexpr float kFontSize = 56;
constexpr float kMargin = 90;

struct State {
    bool shown = false;
    std::string reason;
};

State& S() {
    static State state;
    return state;
}

engine::RectTransform& Stretch(engine::Object& object, float margin) {
    auto* rect = object.get_component<engine::RectTransform>();
    if (!rect)
        rect = &object.add_component<engine::RectTransform>();
    rect->set_anchors({0, 0}, {1, 1});
    // With the anchors on the parent's corners the size is relative to the parent: a margin of 90
    // in a width of 1080 gives 1080 - 180 = 900.
    rect->set_size_delta({-2 * margin, -2 * margin});
    rect->set_anchored_position({0, 0});
    return *rect;
}

void Build(engine::Scene& scene) {
    engine::Object& root = scene.create(StartFailure::kObjectName);
    root.dont_destroy_on_load();
    Stretch(root, 0);
    auto& canvas = root.add_component<engine::Canvas>();
    canvas.set_camera(engine::Camera::main());
    canvas.set_reference_resolution({1080, 1920}, 1);
    canvas.set_sorting_order(kSortingOrder);
    root.add_component<StartFailureScreen>();

    engine::Object& ground = root.create_child("Ground");
    Stretch(ground, 0);
    ground.add_component<engine::Image>().set_color(StartFailure::kGround);

    engine::Object& text = root.create_child("Message");
    Stretch(text, kMargin);
    auto& label = text.add_component<engine::Label>();
    label.set_rich_text(false);
    label.set_font_size(kFontSize);
    label.set_wrap(true);
    label.set_alignment(engine::TextAlignX::Center, engine::TextAlignY::Middle);
    label.set_color(engine::Color::white());
    label.set_text(StartFailure::kMessage);
}

}  // namespace

void StartFailure::Show(engine::Scene& scene, const std::string& reason) {
    // Logged before the check below, so the reasons of repeated failures reach the log too.
    DebugTool::LogErrorFormat(DebugTag::Main, "the game cannot start: {0}", reason);
    State& s = S();
    if (s.shown)
        return;
    s.shown = true;
    s.reason = reason;
    // Reset clears the state but not the object, so a screen from before may still be in the
    // scene; it is kept rather than doubled.
    if (scene.find(kObjectName))
        return;
    // The message is in Latin letters: without a font for them only the colour shows.
    if (!engine::fonts().face(engine::Script::Latin, static_cast<int>(kFontSize)))
        DebugTool::LogError(DebugTag::Main,
                            "no font can draw the start failure message: the screen shows its "
                            "colour only");
    Build(scene);
}

bool StartFailure::Shown() {
    return S().shown;
}

const std::string& StartFailure::Reason() {
    return S().reason;
}

void StartFailure::Reset() {
    S() = {};
}

void StartFailureScreen::on_enable() {
    camera_ = engine::Handle<engine::Camera>(engine::Camera::main());
    // Without a camera the handle stays empty, and on_disable then has no colour to put back.
    if (!camera_)
        return;
    previous_ = camera_->background();
    camera_->set_background(StartFailure::kGround);
}

void StartFailureScreen::on_disable() {
    // The colour is restored only through a handle that still holds the camera, since the camera
    // may go before this screen does.
    if (camera_)
        camera_->set_background(previous_);
    camera_.reset();
}

}  // namespace game
