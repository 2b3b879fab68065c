/*
 * Blurs a camera's finished frame on request. Init loads the shader and hooks the camera on the
 * same object; SetToRender queues a callback and raises a flag, which the next finished frame
 * consumes by running RenderBlur and then the queued callbacks. The material is made when first
 * needed and kept for later frames.
 */
#include "ui/gaussian_blur.h"

#include <algorithm>
#include <exception>

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/texture.h"
#include "framework/debug_tool.h"

namespace game {

void GaussianBlur::Init(std::string_view shaderPath) {
    blurShader = engine::PassShader::load(shaderPath);
    if (!blurShader)
        DebugTool::LogError(DebugTag::Journey, "shader is null!");
    camera = engine::Handle<engine::Camera>(object().get_component<engine::Camera>());
    if (engine::Camera* eye = camera.get()) {
        // The camera holds this callback, so it captures a handle instead of `this` and does
        // nothing once the component is gone.
        engine::Handle<GaussianBlur> self(*this);
        eye->set_post_render([self](engine::Graphics& graphics, engine::RenderTarget& frame) {
            if (GaussianBlur* blur = self.get())
                blur->OnRenderImage(graphics, frame);
        });
    }
}

void GaussianBlur::SetToRender(std::function<void()> action) {
    // An empty action still requests a blur. Requests made before the same frame share one blur,
    // and their actions run in the order queued.
    if (action)
        onRendered.push_back(std::move(action));
    renderPending = true;
}

void GaussianBlur::on_destroy() {
    if (engine::Camera* eye = camera.get())
        eye->set_post_render(nullptr);
}

void GaussianBlur::OnRenderImage(engine::Graphics& graphics, engine::RenderTarget& frame) {
    if (!renderPending)
        return;
    RenderBlur(graphics, *frame.texture(), frame);
    // Cleared before the actions run, so a request made by one of them survives for the next
    // frame.
    renderPending = false;
    // Taken first: an action may ask for the next frame.
    std::vector<std::function<void()>> done = std::move(onRendered);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    onRendered.clear();
    for (auto& action : done) {
        try {
            action();
        } catch (const std::exception& e) {
            DebugTool::LogError(DebugTag::Journey,
                                std::string("blur callback failed: ") + e.what());
        }
    }
}

void GaussianBlur::RenderBlur(engine::Graphics& graphics, const engine::Texture& source,
                              engine::RenderTarget& destination) {
    engine::Material* material = CheckMaterial(graphics);
    if (!material) {
        // The camera's frame already is the destination when they are one target.
        if (&source != destination.texture().get())
            graphics.blit(source, destination);
        return;
    }
    // The lower bounds avoid a division by zero and an empty target; 1920 x 1080 with a divisor of
    // 2 becomes 960 x 540.
    const int divisor = std::max(1, downSample);
    const int w = std::max(1, source.width() / divisor);
    const int h = std::max(1, source.height() / divisor);
    std::shared_ptr<engine::RenderTarget> buffer =
        temporaries.get(w, h, engine::TextureFilter::Linear);
    graphics.blit(source, *buffer);
    for (int i = 0; i < iterations; ++i) {
        // With a spread of 2, three iterations use sizes 1, 3 and 5.
        material->set_float("_BlurSize", blurSpread * static_cast<float>(i) + 1.0f);
        for (int pass = 0; pass < 2; ++pass) {
            // A pass reads one target and draws into another, so at most two are borrowed at a
            // time; the one just read goes back at once.
            std::shared_ptr<engine::RenderTarget> next =
                temporaries.get(w, h, engine::TextureFilter::Linear);
            blurShader->blit(graphics, *buffer->texture(), *next, *material, pass);
            temporaries.release(buffer);
            buffer = std::move(next);
        }
    }
    graphics.blit(*buffer->texture(), destination);
    temporaries.release(buffer);
}

engine::Material* GaussianBlur::CheckMaterial(engine::Graphics& graphics) {
    if (!blurShader)
        return nullptr;
    const std::shared_ptr<const engine::Shader>& shader = blurShader->shader();
    const bool supported = shader && graphics.device().supports(*shader);
    // The cached material is reused while it belongs to the current shader; a replaced blurShader
    // leads to a new one, which ends pointers returned earlier.
    if (supported && blurMaterial && blurMaterial->shader() == shader)
        return blurMaterial.get();
    if (!supported)
        return nullptr;
    blurMaterial = std::make_unique<engine::Material>(shader);
    return blurMaterial.get();
}

}  // namespace game
