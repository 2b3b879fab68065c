#pragma once
// Sprites in the world, and sprite masks.
//
// A sprite renderer draws its sprite around the sprite's pivot, one world unit per
// `pixels_per_unit` pixels; sliced and tiled modes draw at `size` (world units) instead.
//
// A sprite mask clips the renderers whose sorting order lies in (back, front] of its range
// and that are set to be visible inside (or outside) masks: they show only where (or
// where not) the mask's sprite is more opaque than the cutoff. Masks work within the
// sorting group they are in (or the whole scene), so each of several objects can clip its
// own band of sorting orders; several masks covering the same order add up. A renderer
// whose order no mask covers is not clipped, whatever its mask interaction. Masks draw
// into the stencil buffer, not the colour.

#include "engine/renderer.h"
#include "engine/sprite.h"

#include <climits>

namespace engine {

enum class SpriteDrawMode { Simple, Sliced, Tiled };

// The shape a sprite renderer or a mask draws.
struct SpriteShape {
    Sprite sprite;
    SpriteDrawMode draw_mode = SpriteDrawMode::Simple;
    // World units, for sliced and tiled modes.
    Vec2 size{1, 1};
    // Mirror the drawing about the pivot.
    bool flip_x = false;
    bool flip_y = false;

    // The local rectangle drawn (around the pivot).
    Rect local_rect() const;
    void build(MeshBuilder& mesh) const;
};

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
public:
    const Sprite& sprite() const { return shape_.sprite; }
    void set_sprite(Sprite sprite) { shape_.sprite = std::move(sprite); }
    SpriteDrawMode draw_mode() const { return shape_.draw_mode; }
    void set_draw_mode(SpriteDrawMode mode) { shape_.draw_mode = mode; }
    Vec2 size() const { return shape_.size; }
    void set_size(Vec2 size) { shape_.size = size; }
    bool flip_x() const { return shape_.flip_x; }
    bool flip_y() const { return shape_.flip_y; }
    void set_flip(bool x, bool y) {
        shape_.flip_x = x;
        shape_.flip_y = y;
    }
    Rect local_bounds() const { return shape_.local_rect(); }

    void build_mesh(MeshBuilder& mesh) const override;

private:
    SpriteShape shape_;
};

class SpriteMask : public Cloneable<SpriteMask, detail::DrawNode> {
public:
    SpriteMask() : Cloneable(detail::NodeKind::Mask) {}

    const Sprite& sprite() const { return shape_.sprite; }
    void set_sprite(Sprite sprite) { shape_.sprite = std::move(sprite); }
    SpriteDrawMode draw_mode() const { return shape_.draw_mode; }
    void set_draw_mode(SpriteDrawMode mode) { shape_.draw_mode = mode; }
    Vec2 size() const { return shape_.size; }
    void set_size(Vec2 size) { shape_.size = size; }
    Rect local_bounds() const { return shape_.local_rect(); }

    float alpha_cutoff() const { return alpha_cutoff_; }
    // Clamped to 0..1.
    void set_alpha_cutoff(float cutoff);

    // Without a custom range a mask clips every sorting order.
    bool custom_range() const { return custom_range_; }
    void set_custom_range(bool on) { custom_range_ = on; }
    int back_order() const { return back_; }
    int front_order() const { return front_; }
    // Clips orders in (back, front]; sets a custom range. back >= front clips nothing.
    void set_range(int back, int front);
    int range_back() const { return custom_range_ ? back_ : INT_MIN; }
    int range_front() const { return custom_range_ ? front_ : INT_MAX; }

    void build_mesh(MeshBuilder& mesh) const { shape_.build(mesh); }

private:
    SpriteShape shape_;
    float alpha_cutoff_ = 0.2f;
    bool custom_range_ = false;
    int back_ = 0;
    int front_ = 0;
};

}  // namespace engine
