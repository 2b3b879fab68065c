#pragma once
// One pass's drawing: gathered from the scene in hierarchy order, then put in drawing
// order and merged into few draw calls.
//
// Order: a sorting group (and the whole scene) holds renderers, canvas blocks and nested
// groups, sorted by sorting order, ties in hierarchy order; a canvas block holds its UI
// pieces in hierarchy order. A mask becomes two stencil draws in its group: one after
// everything at its back order (adding its shape) and one after everything at its front
// order (taking it away), so exactly the orders in (back, front] see it. A renderer set to
// show inside or outside masks draws unclipped where no mask covers its order. Rect clips
// cut pieces to a rectangle on the CPU before anything is ordered.
//
// Merging: a draw joins an earlier draw call with the same texture, material and stencil
// use when nothing drawn between them overlaps it in a way that matters (colour over
// colour, or stencil writes against stencil tests). Stencil writes wrap, so adding and
// taking away commute. Pieces shown inside masks are first cut to their masks' bounds (a
// pouring stream is far wider than its bottle), so they overlap less. The result looks
// exactly like drawing in order.

#include "engine/mesh_builder.h"
#include "engine/renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

class Texture;
class Material;

enum class StencilMode : std::uint8_t {
    None,
    // Drawn where the stencil is non-zero / zero.
    Inside,
    Outside,
    // Mask shapes added to / taken from the stencil, no colour.
    Increment,
    Decrement
};

struct DrawState {
    const Texture* texture = nullptr;
    // Null for mask draws, which use the mask shader with `cutoff`.
    const Material* material = nullptr;
    StencilMode stencil = StencilMode::None;
    float cutoff = 0;
    friend bool operator==(const DrawState&, const DrawState&) = default;
};

struct DrawBatch {
    DrawState state;
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
};

class DrawList final : private MeshBuilder::Sink {
public:
    // `white` is used for pieces without a texture.
    explicit DrawList(const Texture* white) : white_(white) { clear(); }
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    void clear();

    void push_sorting_group(int order);
    void pop_sorting_group();
    // A canvas block, sorted by `order` in the current sorting group.
    void push_canvas(int order);
    void pop_canvas();
    bool in_canvas() const { return !canvas_stack_.empty(); }

    // Pieces begun until the matching pop_clip are cut to `world` (and to the clips
    // around it); mask shapes are not.
    void push_clip(const Rect& world);
    void pop_clip();

    // Starts a renderer's mesh. UI pieces (`ui`) join the current canvas block and are
    // dropped outside any; others sort by `order` in the current sorting group.
    MeshBuilder begin_renderer(const Affine2& matrix, const Rect& rect, Color32 color,
                               const Material* material, MaskInteraction mask, int order, bool ui);
    // Starts a mask's shape, clipping (back, front] of the current sorting group.
    MeshBuilder begin_mask(const Affine2& matrix, float cutoff, int back, int front);

    // Orders, merges and fills the buffers below.
    void finish();
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    // Pieces drawn (a mask counts twice).
    int draw_count() const { return static_cast<int>(commands_.size()); }

private:
    enum class NodeKind : std::uint8_t { Piece, Group, MaskOn, MaskOff };
    struct Node {
        int order;
        // 0 for things drawn at `order`, 1 for mask draws after them.
        std::uint8_t phase;
        NodeKind kind;
        std::uint32_t seq;
        std::uint32_t index;
        std::uint32_t count;
    };
    struct Container {
        std::vector<Node> nodes;
        bool canvas = false;
    };
    struct Piece {
        DrawState state;
        std::uint32_t first_vertex;
        std::uint32_t first_index;
        std::uint32_t index_count;
        Rect bounds;
        // Into clips_, or -1.
        std::int32_t clip;
    };
    struct Command {
        std::uint32_t piece;
        StencilMode stencil;
    };
    struct Batch {
        DrawState state;
        Rect bounds;
        std::vector<std::uint32_t> commands;
    };
    enum class Target { Dropped, Scope, Canvas, Mask };

    // MeshBuilder::Sink
    void begin_piece(const Texture* texture) override;
    std::vector<Vertex>& vertex_store() override { return vertices_; }
    std::vector<std::uint32_t>& index_store() override { return piece_indices_; }

    std::uint32_t new_container(bool canvas);
    Container& scope() { return containers_[scope_stack_.back()]; }
    void close_mask();
    void flatten(std::uint32_t container);
    // Cuts a masked piece down to the bounds of the masks showing it; false when nothing
    // is left.
    bool clip_to_masks(Piece& piece);
    // Cuts the piece's triangles to `clip`; false when nothing is left.
    bool cut_to(Piece& piece, const Rect& clip);
    void batch();
    bool conflicts(const Command& command, const Batch& batch) const;

    const Texture* white_;
    std::vector<Vertex> vertices_;
    // Indices of every piece, piece after piece; reordered into indices_ by finish().
    std::vector<std::uint32_t> piece_indices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Piece> pieces_;
    std::vector<Container> containers_;
    std::uint32_t containers_used_ = 0;
    std::vector<std::uint32_t> scope_stack_;
    std::vector<std::uint32_t> canvas_stack_;
    std::uint32_t seq_ = 0;
    std::vector<Command> commands_;
    struct ActiveMask {
        std::uint32_t first;
        Rect bounds;
    };
    std::vector<ActiveMask> active_masks_;
    // Every clip pushed this pass, already intersected with those around it.
    std::vector<Rect> clips_;
    std::vector<std::int32_t> clip_stack_;
    std::vector<Vertex> clip_poly_;
    std::vector<Vertex> clip_scratch_;
    std::vector<Batch> open_;
    std::uint32_t open_used_ = 0;
    std::vector<DrawBatch> batches_;

    // The renderer or mask being built.
    Target target_ = Target::Dropped;
    DrawState state_;
    int order_ = 0;
    std::uint32_t mask_first_piece_ = 0;
    int mask_back_ = 0;
    int mask_front_ = 0;
    bool mask_open_ = false;
};

}  // namespace engine
