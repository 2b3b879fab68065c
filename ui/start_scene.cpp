#include "ui/start_scene.h"

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "framework/ui_fade_manager.h"
#include "ui/ctr_page_black_mask.h"
#include "ui/post_blur_manager.h"

namespace game {
namespace {

constexpr engine::Vec2 kReference{1080, 1920};
// As tall as the root canvas's camera view: the fade camera's Init sizes itself alike.
constexpr float kOrthographicSize = 10;

engine::RectTransform& Stretch(engine::Object& object) {
    auto* rect = object.get_component<engine::RectTransform>();
    if (!rect)
        rect = &object.add_component<engine::RectTransform>();
    rect->set_anchors({0, 0}, {1, 1});
    rect->set_size_delta({0, 0});
    rect->set_anchored_position({0, 0});
    return *rect;
}

engine::Object& Layer(engine::Object& root, const char* name, int order) {
    engine::Object& layer = root.create_child(name);
    Stretch(layer);
    auto& canvas = layer.add_component<engine::Canvas>();
    canvas.set_override_sorting(true);
    canvas.set_sorting_order(order);
    return layer;
}

// Behind the launch screen, fading out with it. Black as the cameras' clear, so a start
// that never gets to the launch screen (an empty package) shows what it did before.
void BuildSplashBg(engine::Object& pageLayer) {
    engine::Object& splash = pageLayer.create_child(kSplashBgName);
    Stretch(splash);
    splash.add_component<engine::CanvasGroup>();
    auto& image = splash.add_component<engine::Image>();
    image.set_color({0, 0, 0, 1});
    image.set_raycast_target(false);
}

void BuildFade(engine::Scene& scene, engine::Object& popLayer) {
    engine::Object& host = scene.create(UIFadeManger::kObjectName);
    host.dont_destroy_on_load();
    auto& camera = host.add_component<engine::Camera>();
    camera.set_orthographic_size(kOrthographicSize);
    camera.set_background({0, 0, 0, 0});
    auto& manager = host.add_component<UIFadeManger>();
    engine::Object& fadeCanvas = host.create_child("FadeCanvas");
    auto& canvas = fadeCanvas.add_component<engine::Canvas>();
    canvas.set_camera(&camera);
    canvas.set_reference_resolution(kReference, 1);
    Stretch(fadeCanvas);
    engine::Object& shown = popLayer.create_child("UIFadeImage");
    Stretch(shown);
    auto& image = shown.add_component<engine::Image>();
    shown.set_active(false);
    manager.fadeCanvas = &fadeCanvas;
    manager.rawImageInMainUI = &image;
}

// Switched off before anything is added, so the render camera never counts as a
// screen camera; PostBlurManager::Init finds both and gives the camera its texture.
void BuildBlur(engine::Scene& scene) {
    engine::Object& host = scene.create(PostBlurManager::kCameraName);
    host.set_active(false);
    host.dont_destroy_on_load();
    auto& camera = host.add_component<engine::Camera>();
    camera.set_background({0, 0, 0, 0});
    engine::Object& canvasObject = scene.create(PostBlurManager::kCanvasName);
    canvasObject.set_active(false);
    canvasObject.dont_destroy_on_load();
    // Added here: the canvas adds its own only when it first wakes.
    canvasObject.add_component<engine::RectTransform>();
    canvasObject.add_component<engine::Canvas>().set_camera(&camera);
}

}  // namespace

void BuildStartScene(engine::Scene& scene) {
    if (scene.find("RootCanvas"))
        return;
    engine::Object& cameraObject = scene.create("UICamera");
    cameraObject.dont_destroy_on_load();
    auto& camera = cameraObject.add_component<engine::Camera>();
    camera.set_orthographic_size(kOrthographicSize);

    engine::Object& root = scene.create("RootCanvas");
    root.dont_destroy_on_load();
    auto& canvas = root.add_component<engine::Canvas>();
    canvas.set_camera(&camera);
    canvas.set_reference_resolution(kReference, 1);
    engine::Object& page = Layer(root, "RootPage", StartSceneLayers::Page);
    engine::Object& pop = Layer(root, "RootPop", StartSceneLayers::Pop);
    Layer(root, "RootEffect", StartSceneLayers::Effect);
    Layer(root, "RootToast", StartSceneLayers::Toast);

    engine::Object& mask = page.create_child("BlackMask");
    Stretch(mask);
    mask.add_component<engine::CanvasGroup>();
    mask.add_component<engine::Image>().set_color({0, 0, 0, 0.6f});
    mask.add_component<CtrPageBlackMask>();
    BuildSplashBg(page);

    BuildFade(scene, pop);
    BuildBlur(scene);
}

}  // namespace game
