#pragma once
// Orthographic cameras. A camera looks at the world from its object's position; its
// orthographic size is half the height of what it sees, in world units. A camera with a
// render target draws only the root canvases bound to it, into the target, before the
// screen is drawn; the main camera (the first enabled one without a target) draws
// everything else to the screen. Without any camera the screen shows one world unit per
// pixel with the origin at its centre.

#include "engine/draw_node.h"
#include "engine/math2d.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Graphics;
class RenderTarget;

// What a camera sees, and how it maps to its output's pixels (origin bottom-left).
struct View {
    Vec2 center;
    // World units from the centre to the top edge.
    float half_height = 1;
    Vec2 pixels{1, 1};

    float units_per_pixel() const { return 2 * half_height / pixels.y; }
    Vec2 world_to_screen(Vec2 world) const {
        return (world - center) / units_per_pixel() + pixels * 0.5f;
    }
    Vec2 screen_to_world(Vec2 screen) const {
        return (screen - pixels * 0.5f) * units_per_pixel() + center;
    }
    Rect world_rect() const {
        const Vec2 half = pixels * (0.5f * units_per_pixel());
        return Rect::from_min_max(center - half, center + half);
    }
    // One world unit per pixel, origin at the centre.
    static View pixel_view(Vec2 pixels) { return {{}, pixels.y * 0.5f, pixels}; }
};

class Camera : public Cloneable<Camera, detail::DrawNode> {
public:
    Camera() : Cloneable(detail::NodeKind::Camera) {}
    Camera(const Camera&) = default;
    ~Camera() override;

    float orthographic_size() const { return orthographic_size_; }
    // Non-positive or non-finite sizes are ignored (logged).
    void set_orthographic_size(float size);
    Color background() const { return background_; }
    void set_background(Color color) { background_ = color; }

    const std::shared_ptr<RenderTarget>& target() const { return target_; }
    void set_target(std::shared_ptr<RenderTarget> target) { target_ = std::move(target); }

    // Called after this camera has drawn into its target (a blur pass, for instance).
    using PostRender = std::function<void(Graphics&, RenderTarget&)>;
    void set_post_render(PostRender callback) { post_render_ = std::move(callback); }
    const PostRender& post_render() const { return post_render_; }

    // The view now: position from the object, output size from the target or the screen.
    View view() const;

    // The first enabled camera without a target, or nullptr.
    static Camera* main();
    // Every enabled camera, in the order they were enabled.
    static const std::vector<Camera*>& enabled_cameras();

protected:
    void on_enable() override;
    void on_disable() override;

private:
    float orthographic_size_ = 5;
    Color background_ = Color::black();
    std::shared_ptr<RenderTarget> target_;
    PostRender post_render_;
};

// The view of `camera`, or the screen's pixel view for nullptr.
View view_of(const Camera* camera);

}  // namespace engine
