#pragma once
// Fades some of the UI, or a full picture, as one flat image: the fade camera
// renders its own canvas into a screen-sized texture that a raw image in the main
// UI shows, and only that image's opacity moves. A subtree that fades is carried
// under the fade canvas meanwhile, so its overlapping parts fade together.

#include <functional>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/ease.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/texture.h"

namespace game {

// On the scene object "UIFadeCamera" of the start scene, beside the fade camera.
class UIFadeManger : public engine::Component {
public:
    static constexpr const char* kObjectName = "UIFadeCamera";

    // Set in the scene.
    engine::Object* fadeCanvas = nullptr;
    engine::Image* rawImageInMainUI = nullptr;
    std::shared_ptr<const engine::Curve> fadeIn;
    std::shared_ptr<const engine::Curve> fadeOut;

    // Finds the manager, sizes the camera (half the screen height, times `factor`)
    // and gives it a screen-sized texture; the camera rests switched off. False when
    // the scene has no manager.
    static bool Init(float factor);
    // Null before Init or once the manager is gone.
    static UIFadeManger* Instance();

    using Callback = std::function<void()>;
    void FadeIn(float duration, Callback onEnd = nullptr,
                std::shared_ptr<const engine::Curve> curve = nullptr, bool realTime = false);
    void FadeOut(float duration, Callback onEnd = nullptr,
                 std::shared_ptr<const engine::Curve> curve = nullptr, bool realTime = false);
    void FadeIn(engine::Object& target, float duration, Callback onEnd = nullptr,
                bool realTime = false);
    void FadeOut(engine::Object& target, float duration, Callback onEnd = nullptr,
                 bool realTime = false);

    void SetNewParent(engine::Object& target);
    // Nothing when the target is gone.
    static void SetParentBack(const engine::Handle<engine::Object>& target, engine::Object* parent);

    int ActiveFades() const { return activeFades; }
    engine::Camera* FadeCamera() const { return fadeCamera; }
    const std::shared_ptr<engine::RenderTarget>& RenderTexture() const { return renderTexture; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    // Puts the target under the fade canvas; the callback puts it back, then runs onEnd.
    Callback LiftForFade(engine::Object& target, Callback onEnd);

    void Fade(float from, float to, float duration, Callback onEnd,
              std::shared_ptr<const engine::Curve> curve, bool realTime);
    void EndFade(const Callback& onEnd);

    // A target under way, with the parent it goes back to when its last fade ends.
    struct Lifted {
        engine::Handle<engine::Object> target;
        engine::Handle<engine::Object> parent;
        bool hadParent = false;
        int fades = 0;
    };
    void PutBack(const engine::Handle<engine::Object>& target);

    engine::Camera* fadeCamera = nullptr;
    std::shared_ptr<engine::RenderTarget> renderTexture;
    int activeFades = 0;
    std::vector<Lifted> lifted;
};

}  // namespace game
