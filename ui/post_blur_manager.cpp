/*
 * Blurs a sprite by drawing it on a canvas for a separate camera that renders into a texture, then
 * shows that texture in the caller's image. Init must run first to find the camera and canvas and
 * switch them off; BlurSprite makes the blur component, texture and target image when they are
 * missing, and switches the render objects on only for a new sprite. All calls share one state,
 * and so one texture.
 */
#include "ui/post_blur_manager.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

struct BlurState {
    engine::Handle<engine::Camera> renderCamera;
    engine::Handle<engine::RectTransform> renderCanvas;
    engine::Handle<GaussianBlur> blurEffect;
    std::shared_ptr<engine::RenderTarget> renderTexture;
    engine::Handle<engine::Image> targetImage;
};

// Built on first use and shared by all the static methods; Reset replaces its contents, not the
// object.
BlurState& State() {
    static BlurState state;
    return state;
}

// Decides whether the target already holds this picture, so all three parts must match: two
// sprites cut from one texture differ in their rect.
bool SameSprite(const engine::Sprite& a, const engine::Sprite& b) {
    return a.texture == b.texture && a.rect == b.rect && a.name == b.name;
}

// Also inactive objects: the start scene builds both switched off.
engine::Object* FindByName(engine::Object& object, std::string_view name) {
    // Depth first, parent before children, so the first match in tree order wins when names
    // repeat. A destroyed object is passed over, but its children are still searched.
    if (!object.is_destroyed() && object.name() == name)
        return &object;
    for (std::size_t i = 0; i < object.child_count(); ++i) {
        if (engine::Object* found = FindByName(object.child(i), name))
            return found;
    }
    return nullptr;
}

engine::Object* FindByName(const engine::Scene& scene, std::string_view name) {
    for (std::size_t i = 0; i < scene.root_count(); ++i) {
        if (engine::Object* found = FindByName(scene.root(i), name))
            return found;
    }
    return nullptr;
}

void SetActive(engine::Object* object, bool active) {
    if (object)
        object->set_active(active);
}

engine::Image* MakeTargetImage(engine::RectTransform& canvas) {
    engine::Object& object = canvas.object().scene().create("TarImage");
    object.set_parent(&canvas.object());
    auto& rect = object.add_component<engine::RectTransform>();
    // Anchors at opposite corners with no size delta stretch the image over the whole canvas.
    rect.set_anchors({0, 0}, {1, 1});
    rect.set_size_delta({0, 0});
    rect.set_anchored_position({0, 0});
    auto& image = object.add_component<engine::Image>();
    // Shown only to the render camera, never tapped.
    image.set_raycast_target(false);
    return &image;
}

}  // namespace

void PostBlurManager::Init() {
    BlurState& state = State();
    const engine::Scene& scene = engine::Engine::current().scene();
    engine::Object* cameraObject = FindByName(scene, kCameraName);
    engine::Object* canvasObject = FindByName(scene, kCanvasName);
    state.renderCamera = engine::Handle<engine::Camera>(
        cameraObject ? cameraObject->get_component<engine::Camera>() : nullptr);
    state.renderCanvas = engine::Handle<engine::RectTransform>(
        canvasObject ? canvasObject->get_component<engine::RectTransform>() : nullptr);
    if (!state.renderCamera || !state.renderCanvas)
        DebugTool::LogError(DebugTag::Journey, "no RenderCamera or RenderCanvas in the scene");
    // Runs even after the error above, as a missing object is simply skipped.
    SetRenderObjectsActive(false);
}

void PostBlurManager::BlurSprite(const engine::Sprite& sprite, engine::Image& rawImage) {
    BlurState& state = State();
    engine::Camera* camera = state.renderCamera.get();
    engine::RectTransform* canvas = state.renderCanvas.get();
    if (!camera || !canvas) {
        DebugTool::LogError(DebugTag::Journey, "BlurSprite before Init or without render objects");
        return;
    }
    GaussianBlur* blur = state.blurEffect.get();
    if (!blur) {
        blur = &camera->object().add_component<GaussianBlur>();
        blur->Init();
        state.blurEffect = engine::Handle<GaussianBlur>(blur);
    }
    if (!state.renderTexture) {
        state.renderTexture = engine::RenderTarget::create(kTextureSize, kTextureSize);
        // The target is set only when the texture is made; later calls render into the same one.
        camera->set_target(state.renderTexture);
    }
    engine::Image* target = state.targetImage.get();
    if (!target) {
        target = MakeTargetImage(*canvas);
        state.targetImage = engine::Handle<engine::Image>(target);
    }
    // The same sprite again skips the render and reuses what the texture holds.
    if (!SameSprite(target->sprite(), sprite)) {
        target->set_sprite(sprite);
        SetRenderObjectsActive(true);
        // The callback captures nothing and looks up the state when it runs, so after a Reset it
        // finds empty handles and does nothing.
        blur->SetToRender([] { SetRenderObjectsActive(false); });
    }
    rawImage.set_sprite(engine::Sprite::whole(state.renderTexture->texture()));
}

void PostBlurManager::SetRenderObjectsActive(bool active) {
    BlurState& state = State();
    if (engine::Camera* camera = state.renderCamera.get())
        SetActive(&camera->object(), active);
    if (engine::RectTransform* canvas = state.renderCanvas.get())
        SetActive(&canvas->object(), active);
}

const std::shared_ptr<engine::RenderTarget>& PostBlurManager::RenderTexture() {
    return State().renderTexture;
}

// Null until a BlurSprite call has got past its camera and canvas check, as is TargetImage.
GaussianBlur* PostBlurManager::BlurEffect() {
    return State().blurEffect.get();
}

engine::Image* PostBlurManager::TargetImage() {
    return State().targetImage.get();
}

// Drops the handles and this share of the texture but does not destroy the scene objects.
// BlurSprite then logs an error until Init has run again.
void PostBlurManager::Reset() {
    State() = BlurState{};
}

}  // namespace game
