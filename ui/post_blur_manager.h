#pragma once
// Blurred copies of sprites for backgrounds: the start scene's "RenderCamera" draws a
// sprite over its "RenderCanvas" into a small texture once, its GaussianBlur blurs that
// frame, and raw images show the texture. Both objects rest switched off and are on only
// for the frame that renders a newly asked-for sprite.

#include <memory>

#include "engine/camera.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "ui/gaussian_blur.h"

namespace game {

class PostBlurManager {
public:
    static constexpr const char* kCameraName = "RenderCamera";
    static constexpr const char* kCanvasName = "RenderCanvas";
    static constexpr int kTextureSize = 128;

    // At start: finds the two objects of the current scene and switches them off.
    static void Init();
    // Shows the blurred sprite in `rawImage`; a sprite already rendered is not rendered
    // again.
    static void BlurSprite(const engine::Sprite& sprite, engine::Image& rawImage);
    static void SetRenderObjectsActive(bool active);

    // Null before first use.
    static const std::shared_ptr<engine::RenderTarget>& RenderTexture();
    static GaussianBlur* BlurEffect();
    static engine::Image* TargetImage();
    // Forgets the objects and the texture (between tests).
    static void Reset();
};

}  // namespace game
