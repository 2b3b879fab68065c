#pragma once
// What a renderer writes its triangles into each frame. Positions are given in the
// renderer's local space and stored in world space; a renderer may write several pieces,
// each with its own texture (a label with a font per script), drawn in the order written.

#include "engine/math2d.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Texture;

struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color32 color;
    // Place across the drawn shape, 0..65535 for 0..1 (the shader's v_local).
    std::uint16_t local_u = 0;
    std::uint16_t local_v = 0;
    // Free per-vertex channel (the shader's v_extra), zero by default.
    Color32 extra{0, 0, 0, 0};
};
static_assert(sizeof(Vertex) == 28);

class MeshBuilder {
public:
    // Local to world for this renderer.
    const Affine2& matrix() const { return matrix_; }
    // A builder writing to the same place with `local` applied first (a mirror, an offset).
    MeshBuilder transformed(const Affine2& local) const {
        MeshBuilder copy = *this;
        copy.matrix_ = matrix_ * local;
        return copy;
    }
    // The renderer's rectangle: a UI graphic's rect transform rectangle; empty otherwise.
    const Rect& rect() const { return rect_; }
    // The renderer's colour times the canvas groups' alpha.
    Color32 color() const { return color_; }

    // Starts a piece drawn with `texture` (nullptr: plain white).
    void begin_piece(const Texture* texture);
    // Adds a vertex to the current piece (one is started without texture if none is);
    // returns its index within the piece.
    std::uint32_t add_vertex(Vec2 local, Vec2 uv, Vec2 local_uv, Color32 color,
                             Color32 extra = {0, 0, 0, 0});
    std::uint32_t add_vertex(Vec2 local, Vec2 uv, Vec2 local_uv) {
        return add_vertex(local, uv, local_uv, color_);
    }
    // Indices within the current piece; out-of-range indices drop the triangle.
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // A rectangle; `uv` and `local_uv` give the values at its min corner as (x, y) and at
    // its max corner as (x + width, y + height).
    void add_quad(const Rect& local, const Rect& uv, const Rect& local_uv, Color32 color);
    void add_quad(const Rect& local, const Rect& uv, const Rect& local_uv = {0, 0, 1, 1}) {
        add_quad(local, uv, local_uv, color_);
    }

    // Vertices written so far to the whole store, and those written after such a mark.
    std::size_t vertex_mark() const { return sink_->vertex_store().size(); }
    std::span<Vertex> vertices_since(std::size_t mark) const {
        std::vector<Vertex>& store = sink_->vertex_store();
        return mark < store.size() ? std::span<Vertex>(store).subspan(mark) : std::span<Vertex>();
    }

    // Where the pieces go; implemented by the draw list.
    class Sink {
    public:
        // Starts a piece; its vertices and indices are appended to the stores from then on
        // (indices into the whole vertex store).
        virtual void begin_piece(const Texture* texture) = 0;
        virtual std::vector<Vertex>& vertex_store() = 0;
        virtual std::vector<std::uint32_t>& index_store() = 0;

    protected:
        ~Sink() = default;
    };

    // Builders are cheap to copy; use one at a time.
    MeshBuilder(Sink& sink, const Affine2& matrix, const Rect& rect, Color32 color)
        : sink_(&sink), matrix_(matrix), rect_(rect), color_(color) {}

private:
    Sink* sink_;
    Affine2 matrix_;
    Rect rect_;
    Color32 color_;
    std::vector<Vertex>* vertices_ = nullptr;
    std::vector<std::uint32_t>* indices_ = nullptr;
    std::uint32_t first_ = 0;
};

}  // namespace engine
