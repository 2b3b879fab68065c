#pragma once
// Draws the scene through a device. Each frame: every enabled camera with a render target
// draws the root canvases bound to it into its target (then its post-render callback
// runs), then the main camera draws everything else to the screen. See renderer.h,
// canvas.h and sprite_renderer.h for what goes in front of what.

#include "engine/bitmap.h"
#include "engine/draw_list.h"
#include "engine/render_device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Camera;
class Engine;
class Material;
class Object;
class RenderTarget;
class Scene;
class Texture;

struct FrameStats {
    // Over all passes of the last frame.
    int passes = 0;
    int draw_calls = 0;
    // Pieces of meshes drawn (a mask counts twice: it is added and taken away).
    int pieces = 0;
    int vertices = 0;
};

class Graphics {
public:
    explicit Graphics(std::unique_ptr<RenderDevice> device);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    RenderDevice& device() { return *device_; }

    // Draws a frame of the scene.
    void render(const Scene& scene);
    // Copies `source` over the whole of `target` through `material` (a plain copy without
    // one), without blending.
    void blit(const Texture& source, RenderTarget& target, const Material* material = nullptr);

    const FrameStats& stats() const { return stats_; }

    // The screen as last drawn; valid until the frame is presented.
    Bitmap read_screen() { return device_->read_pixels(nullptr); }
    Bitmap read_target(const RenderTarget& target) { return device_->read_pixels(&target); }
    // Reads the screen once the next frame is drawn, before it is shown.
    void capture_next_frame(std::function<void(Bitmap)> done);

    // Draws in the engine's render phase every frame; `before` runs first (the window
    // reads its size) and `after` last (the window shows the frame). Returns the hook.
    std::uint64_t attach(Engine& engine, std::function<void()> before = {},
                         std::function<void()> after = {});

private:
    void pass(const Scene& scene, const Camera* camera, RenderTarget* target);
    void submit(const View& view, RenderTarget* target, Color clear, bool blend);

    std::unique_ptr<RenderDevice> device_;
    std::shared_ptr<Texture> white_;
    DrawList list_;
    FrameStats stats_;
    std::vector<std::function<void(Bitmap)>> captures_;
    // Component types seen, and whether each draws (see the walk).
    std::vector<std::pair<const void*, bool>> node_types_;
};

}  // namespace engine
