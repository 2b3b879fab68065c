#pragma once
// Renderers draw a mesh for their object each frame.
//
// World renderers (sprite renderers and the like) sort by sorting order, ties in
// hierarchy order, within the nearest sorting group above them (or the whole scene).
// UI graphics draw inside their canvas, in hierarchy order; a graphic outside any canvas
// is not drawn.
//
// Mask interaction: a renderer visible inside (or outside) masks draws only where (or
// where not) a sprite mask covering its sorting order has drawn; see sprite_mask.h.

#include "engine/draw_node.h"
#include "engine/material.h"
#include "engine/math2d.h"
#include "engine/mesh_builder.h"

#include <memory>
#include <span>

namespace engine {

class RectTransform;

// Changes the vertices a renderer has just written, every frame it draws (a UI effect
// such as a grey amount written into every vertex).
class MeshModifier {
public:
    virtual void modify_mesh(std::span<Vertex> vertices) const = 0;

protected:
    ~MeshModifier() = default;
};

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class Renderer : public detail::DrawNode {
public:
    // Multiplies the texture (straight alpha).
    Color color() const { return color_; }
    void set_color(Color color) { color_ = color; }
    void set_alpha(float alpha) { color_.a = alpha; }

    int sorting_order() const { return sorting_order_; }
    void set_sorting_order(int order) { sorting_order_ = order; }

    MaskInteraction mask_interaction() const { return mask_interaction_; }
    void set_mask_interaction(MaskInteraction interaction) { mask_interaction_ = interaction; }

    // The material several renderers may share (null: the default material).
    const std::shared_ptr<Material>& shared_material() const { return shared_; }
    // Also drops this renderer's own copy.
    void set_shared_material(std::shared_ptr<Material> material);
    // This renderer's own material: made on first use as a copy of the shared one (or of
    // the default), so changing it changes no other renderer.
    Material& material();
    bool has_own_material() const { return own_ != nullptr; }
    // What it draws with this frame.
    const Material& drawn_material() const;

    // Writes this frame's triangles.
    virtual void build_mesh(MeshBuilder& mesh) const = 0;
    // build_mesh, then the modifier over what it wrote.
    void write_mesh(MeshBuilder& mesh) const;
    // One at a time; the modifier clears itself before it goes away. Copies have none.
    const MeshModifier* mesh_modifier() const { return modifier_; }
    void set_mesh_modifier(const MeshModifier* modifier) { modifier_ = modifier; }
    // UI graphics draw inside their canvas.
    virtual bool draws_in_canvas() const { return false; }

protected:
    Renderer() : DrawNode(detail::NodeKind::Renderer) {}
    // A copy gets its own copy of an own material.
    Renderer(const Renderer& other);

private:
    Color color_ = Color::white();
    int sorting_order_ = 0;
    MaskInteraction mask_interaction_ = MaskInteraction::None;
    std::shared_ptr<Material> shared_;
    std::unique_ptr<Material> own_;
    const MeshModifier* modifier_ = nullptr;
};

// A renderer that lays itself out in its rect transform and draws in its canvas.
class Graphic : public Renderer {
public:
    // Whether input raycasts may hit it.
    bool raycast_target() const { return raycast_target_; }
    void set_raycast_target(bool on) { raycast_target_ = on; }

    RectTransform* rect_transform() const;
    bool draws_in_canvas() const override { return true; }

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    // Adds a rect transform when the object has no transform.
    void awake() override;

private:
    bool raycast_target_ = true;
};

}  // namespace engine
