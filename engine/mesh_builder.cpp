/*
 * Appends vertices and triangles to the stores reached through the Sink, converting positions to
 * world space. begin_piece() notes where a piece starts; callers number vertices from 0 within it,
 * and add_triangle() shifts those numbers to places in the whole store.
 */
#include "engine/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::uint16_t unit16(float v) {
    return static_cast<std::uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f);
}

}  // namespace

void MeshBuilder::begin_piece(const Texture* texture) {
    sink_->begin_piece(texture);
    // Pointers to the vectors themselves, so they stay valid when the stores grow.
    vertices_ = &sink_->vertex_store();
    indices_ = &sink_->index_store();
    first_ = static_cast<std::uint32_t>(vertices_->size());
}

std::uint32_t MeshBuilder::add_vertex(Vec2 local, Vec2 uv, Vec2 local_uv, Color32 color,
                                      Color32 extra) {
    if (!vertices_)
        begin_piece(nullptr);
    vertices_->push_back(
        {matrix_.apply(local), uv, color, unit16(local_uv.x), unit16(local_uv.y), extra});
    return static_cast<std::uint32_t>(vertices_->size() - 1 - first_);
}

void MeshBuilder::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (!vertices_)
        return;
    // With first_ 100 and four vertices added, (0, 1, 2) is stored as 100, 101, 102, while an
    // index of 4 drops the triangle.
    const std::size_t count = vertices_->size() - first_;
    if (a >= count || b >= count || c >= count)
        return;
    indices_->insert(indices_->end(), {first_ + a, first_ + b, first_ + c});
}

void MeshBuilder::add_quad(const Rect& local, const Rect& uv, const Rect& local_uv, Color32 color) {
    const std::uint32_t bl = add_vertex(local.min(), uv.min(), local_uv.min(), color);
    const std::uint32_t tl = add_vertex({local.x, local.y + local.height}, {uv.x, uv.y + uv.height},
                                        {local_uv.x, local_uv.y + local_uv.height}, color);
    const std::uint32_t tr = add_vertex(local.max(), uv.max(), local_uv.max(), color);
    const std::uint32_t br = add_vertex({local.x + local.width, local.y}, {uv.x + uv.width, uv.y},
                                        {local_uv.x + local_uv.width, local_uv.y}, color);
    // Both triangles share the bl-tr diagonal and run clockwise in local space; a mirroring matrix
    // reverses that.
    add_triangle(bl, tl, tr);
    add_triangle(bl, tr, br);
}

}  // namespace engine
