#pragma once
// A UI graphic that draws one picture (a sprite) over its rectangle through a uv rectangle
// counted in pictures: (0, 0, 1, 1) shows it once, a larger rectangle repeats it and a moved
// one shifts it, so a scrolling backdrop only moves the rectangle. The repeats are cut into
// quads at the picture's edges, so pictures packed in an atlas repeat as well.

#include "engine/math2d.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine {

class RawImage : public Cloneable<RawImage, Graphic> {
public:
    // More repeats than this along one side draw the picture once, stretched.
    static constexpr int kMaxRepeats = 64;

    const Sprite& texture() const { return texture_; }
    void set_texture(Sprite texture) { texture_ = std::move(texture); }
    const Rect& uv_rect() const { return uv_rect_; }
    void set_uv_rect(const Rect& rect) { uv_rect_ = rect; }

    void build_mesh(MeshBuilder& mesh) const override;

private:
    Sprite texture_;
    Rect uv_rect_{0, 0, 1, 1};
};

}  // namespace engine
