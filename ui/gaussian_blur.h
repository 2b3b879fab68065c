#pragma once
// Blurs what its camera has drawn into its render target, once per request: the frame is
// halved, blurred across and down a few times with a widening step, and copied back into
// the target. Frames nobody asked for are left as drawn.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/material.h"
#include "engine/pass_shader.h"
#include "engine/temporary_targets.h"

namespace engine {
class Graphics;
class RenderTarget;
class Texture;
}  // namespace engine

namespace game {

// On the render camera's object.
class GaussianBlur : public engine::Component {
public:
    static constexpr const char* kShaderPath = "shader/GaussianBlur";

    int iterations = 3;
    float blurSpread = 2.0f;
    int downSample = 2;
    std::shared_ptr<const engine::PassShader> blurShader;

    // Loads the shader (a missing one is logged and the blur becomes a plain copy) and
    // hooks the camera's finished frames.
    void Init(std::string_view shaderPath = kShaderPath);
    // Blurs the camera's next frame, then runs `action`.
    void SetToRender(std::function<void()> action);
    bool RenderPending() const { return renderPending; }

    // The material the passes draw with; null without a shader the device can draw.
    engine::Material* material(engine::Graphics& graphics) { return CheckMaterial(graphics); }
    // The render targets the passes borrow; all are given back within the frame.
    const engine::TemporaryTargets& Temporaries() const { return temporaries; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void on_destroy() override;

private:
    void OnRenderImage(engine::Graphics& graphics, engine::RenderTarget& frame);
    void RenderBlur(engine::Graphics& graphics, const engine::Texture& source,
                    engine::RenderTarget& destination);
    engine::Material* CheckMaterial(engine::Graphics& graphics);

    std::unique_ptr<engine::Material> blurMaterial;
    std::vector<std::function<void()>> onRendered;
    bool renderPending = false;
    engine::TemporaryTargets temporaries;
    engine::Handle<engine::Camera> camera;
};

}  // namespace game
