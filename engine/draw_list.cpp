/*
 * Records textured triangles as pieces, puts them in drawing order and merges them into as few
 * draw calls as its search finds. Between clear(), which makes the root container, and finish(),
 * callers open groups, canvases, clips, renderers and masks; begin_piece() stores each piece with
 * the state of the latest begin call and adds a node to a container. finish() then measures and
 * clips the pieces, flatten() walks the containers into a linear command list, and batch() joins
 * commands of equal state. Pieces, nodes and commands refer to each other by index, so the arrays
 * can grow throughout.
 */
#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// How far back a draw looks for a draw call to join, and how many pieces of an
// overlapping call it checks one by one before assuming the worst.
constexpr std::size_t kLookBack = 48;
constexpr std::size_t kPieceChecks = 64;

bool writes(StencilMode m) {
    return m == StencilMode::Increment || m == StencilMode::Decrement;
}
bool tests(StencilMode m) {
    return m == StencilMode::Inside || m == StencilMode::Outside;
}
bool colours(StencilMode m) {
    return !writes(m);
}

// Whether draws of these kinds may not swap places where they overlap.
bool ordered(StencilMode a, StencilMode b) {
    // Two draws that put down colour must keep their order, and so must a stencil writer and a
    // draw that tests the stencil. A writer and an untested draw may swap, since the writer puts
    // down no colour and the draw does not read the stencil; two writers may swap as well.
    return (colours(a) && colours(b)) || (writes(a) && tests(b)) || (tests(a) && writes(b));
}

StencilMode stencil_for(MaskInteraction mask) {
    switch (mask) {
        case MaskInteraction::VisibleInsideMask:
            return StencilMode::Inside;
        case MaskInteraction::VisibleOutsideMask:
            return StencilMode::Outside;
        case MaskInteraction::None:
            break;
    }
    return StencilMode::None;
}

}  // namespace

void DrawList::clear() {
    vertices_.clear();
    piece_indices_.clear();
    indices_.clear();
    pieces_.clear();
    // Containers and open batches are emptied but not removed, so their inner storage is reused by
    // the next list. Entries past the used count are already empty, which new_container() and
    // batch() rely on when they hand one out again.
    for (std::uint32_t i = 0; i < containers_used_; ++i)
        containers_[i].nodes.clear();
    containers_used_ = 0;
    scope_stack_.clear();
    canvas_stack_.clear();
    clips_.clear();
    clip_stack_.clear();
    seq_ = 0;
    commands_.clear();
    active_masks_.clear();
    for (std::uint32_t i = 0; i < open_used_; ++i)
        open_[i].commands.clear();
    open_used_ = 0;
    batches_.clear();
    target_ = Target::Dropped;
    mask_open_ = false;
    // The root scope is container 0, where finish() starts flattening. It has to be pushed after
    // containers_used_ is reset so that it gets that index.
    scope_stack_.push_back(new_container(false));
}

std::uint32_t DrawList::new_container(bool canvas) {
    if (containers_used_ == containers_.size())
        containers_.emplace_back();
    containers_[containers_used_].canvas = canvas;
    return containers_used_++;
}

// The group becomes a single node in the enclosing scope, so its contents sort among themselves
// and move as one block. With the target dropped, pieces begun before the next begin call get no
// node and are not drawn.
void DrawList::push_sorting_group(int order) {
    close_mask();
    target_ = Target::Dropped;
    const std::uint32_t group = new_container(false);
    scope().nodes.push_back({order, 0, NodeKind::Group, seq_++, group, 0});
    scope_stack_.push_back(group);
}

void DrawList::pop_sorting_group() {
    close_mask();
    target_ = Target::Dropped;
    // The root scope stays on the stack even when pops outnumber pushes.
    if (scope_stack_.size() > 1)
        scope_stack_.pop_back();
}

void DrawList::push_canvas(int order) {
    close_mask();
    target_ = Target::Dropped;
    const std::uint32_t block = new_container(true);
    // The block is added to the current scope, not to an enclosing canvas, so a nested canvas is
    // placed by its own order among the scope's nodes.
    scope().nodes.push_back({order, 0, NodeKind::Group, seq_++, block, 0});
    canvas_stack_.push_back(block);
}

void DrawList::pop_canvas() {
    close_mask();
    target_ = Target::Dropped;
    if (!canvas_stack_.empty())
        canvas_stack_.pop_back();
}

// A nested clip is intersected with the one around it: an outer x range of 0 to 10 and a new one
// of 5 to 20 leave 5 to 10. Only the innermost entry therefore has to be applied to a piece.
void DrawList::push_clip(const Rect& world) {
    Rect clip = world;
    if (!clip_stack_.empty()) {
        const Rect& outer = clips_[clip_stack_.back()];
        const Vec2 lo{std::max(clip.x, outer.x), std::max(clip.y, outer.y)};
        const Vec2 hi{std::min(clip.x + clip.width, outer.x + outer.width),
                      std::min(clip.y + clip.height, outer.y + outer.height)};
        // Disjoint clips leave an empty one, which keeps nothing.
        clip = Rect::from_min_max(lo, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
    }
    // The stack holds indices into clips_, and pop_clip() leaves the rectangle there, because
    // pieces look theirs up only in finish().
    clip_stack_.push_back(static_cast<std::int32_t>(clips_.size()));
    clips_.push_back(clip);
}

void DrawList::pop_clip() {
    if (!clip_stack_.empty())
        clip_stack_.pop_back();
}

MeshBuilder DrawList::begin_renderer(const Affine2& matrix, const Rect& rect, Color32 color,
                                     const Material* material, MaskInteraction mask, int order,
                                     bool ui) {
    close_mask();
    // UI renderers draw only inside a canvas, in the order they are submitted; others go to the
    // current scope and sort by `order`.
    target_ = ui ? (in_canvas() ? Target::Canvas : Target::Dropped) : Target::Scope;
    state_ = {white_, material, stencil_for(mask), 0};
    order_ = order;
    return MeshBuilder(*this, matrix, rect, color);
}

MeshBuilder DrawList::begin_mask(const Affine2& matrix, float cutoff, int back, int front) {
    close_mask();
    target_ = Target::Mask;
    state_ = {white_, nullptr, StencilMode::Increment, cutoff};
    mask_open_ = true;
    // The mask's pieces are those added from here until close_mask(), which every later begin,
    // push or pop of a group or canvas calls first. Clip changes do not end it.
    mask_first_piece_ = static_cast<std::uint32_t>(pieces_.size());
    mask_back_ = back;
    mask_front_ = front;
    return MeshBuilder(*this, matrix, {}, {255, 255, 255, 255});
}

void DrawList::close_mask() {
    if (!mask_open_)
        return;
    mask_open_ = false;
    const auto count = static_cast<std::uint32_t>(pieces_.size()) - mask_first_piece_;
    // A mask without pieces or with an empty order range leaves no nodes, so its pieces are never
    // drawn.
    if (count == 0 || mask_back_ >= mask_front_)
        return;
    // Phase 1 sorts after the phase 0 pieces and groups of the same order, so the mask covers
    // orders above back up to and including front. With back 0 and front 5, a renderer at order 0
    // is drawn before the mask goes on, and one at order 5 before it goes off.
    scope().nodes.push_back({mask_back_, 1, NodeKind::MaskOn, seq_++, mask_first_piece_, count});
    scope().nodes.push_back({mask_front_, 1, NodeKind::MaskOff, seq_++, mask_first_piece_, count});
}

void DrawList::begin_piece(const Texture* texture) {
    DrawState state = state_;
    state.texture = texture ? texture : white_;
    // The index count and bounds stay empty until finish(), which can tell where a piece ends only
    // by where the next one starts. Mask pieces take no clip, so the clip stack does not cut a
    // mask's shape.
    pieces_.push_back({state,
                       static_cast<std::uint32_t>(vertices_.size()),
                       static_cast<std::uint32_t>(piece_indices_.size()),
                       0,
                       {},
                       target_ == Target::Mask || clip_stack_.empty() ? -1 : clip_stack_.back()});
    const auto index = static_cast<std::uint32_t>(pieces_.size() - 1);
    switch (target_) {
        case Target::Scope:
            scope().nodes.push_back({order_, 0, NodeKind::Piece, seq_++, index, 1});
            break;
        case Target::Canvas:
            // Canvas nodes all have order 0, and flatten() does not sort a canvas, so submission
            // order decides.
            containers_[canvas_stack_.back()].nodes.push_back(
                {0, 0, NodeKind::Piece, seq_++, index, 1});
            break;
        // Mask pieces get their nodes together in close_mask(); dropped pieces get none.
        case Target::Mask:
        case Target::Dropped:
            break;
    }
}

void DrawList::finish() {
    close_mask();
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        const bool last = i + 1 == pieces_.size();
        const std::size_t end_index = last ? piece_indices_.size() : pieces_[i + 1].first_index;
        const std::size_t end_vertex = last ? vertices_.size() : pieces_[i + 1].first_vertex;
        // With first indices 0 and 6 and 15 indices in total, the two pieces get counts of 6 and
        // 9.
        piece.index_count = static_cast<std::uint32_t>(end_index) - piece.first_index;
        // A piece without vertices has no position to start its bounds from; the element at
        // first_vertex would belong to the next piece or lie past the end.
        if (piece.first_vertex == end_vertex)
            continue;
        Vec2 lo = vertices_[piece.first_vertex].position, hi = lo;
        for (std::size_t v = piece.first_vertex + 1; v < end_vertex; ++v) {
            const Vec2 p = vertices_[v].position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        piece.bounds = Rect::from_min_max(lo, hi);
    }
    // Cutting waits until all pieces are measured, because cut_to() appends to the vertex and
    // index arrays, and the last piece's extent is taken from their sizes.
    for (Piece& piece : pieces_) {
        if (piece.clip >= 0 && piece.index_count > 0 && !cut_to(piece, clips_[piece.clip]))
            piece.index_count = 0;
    }
    flatten(0);
    batch();
}

// Appends the container's draws to commands_, going into groups where they stand. Masks active
// outside a group stay active within it. A mask begun in a group also ends there, since both its
// nodes are in the same container and back is below front.
void DrawList::flatten(std::uint32_t container) {
    std::vector<Node>& nodes = containers_[container].nodes;
    if (!containers_[container].canvas) {
        std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
            if (a.order != b.order)
                return a.order < b.order;
            if (a.phase != b.phase)
                return a.phase < b.phase;
            // The sequence number is unique, so ties fall back to submission order although
            // std::sort is not stable.
            return a.seq < b.seq;
        });
    }
    for (const Node& node : nodes) {
        switch (node.kind) {
            case NodeKind::Piece: {
                Piece& piece = pieces_[node.index];
                if (piece.index_count == 0)
                    break;
                StencilMode stencil = piece.state.stencil;
                if (active_masks_.empty()) {
                    // Where no mask covers its order, a masked renderer is not clipped.
                    stencil = StencilMode::None;
                } else if (stencil == StencilMode::Inside && !clip_to_masks(piece)) {
                    break;
                }
                commands_.push_back({node.index, stencil});
                break;
            }
            case NodeKind::Group:
                flatten(node.index);
                break;
            case NodeKind::MaskOn:
            case NodeKind::MaskOff: {
                const bool on = node.kind == NodeKind::MaskOn;
                Rect bounds;
                bool any = false;
                for (std::uint32_t i = node.index; i < node.index + node.count; ++i) {
                    if (pieces_[i].index_count == 0)
                        continue;
                    bounds = any ? bounds.united(pieces_[i].bounds) : pieces_[i].bounds;
                    any = true;
                    // The same pieces are drawn again with Decrement when the mask ends, taking
                    // back what Increment added. This relies on mask pieces not being cut between
                    // the two passes.
                    commands_.push_back({i, on ? StencilMode::Increment : StencilMode::Decrement});
                }
                if (!any)
                    break;
                if (on) {
                    active_masks_.push_back({node.index, bounds});
                } else {
                    // A mask is identified by its first piece, which both of its nodes carry, so
                    // masks may end in a different order than they began.
                    const auto it =
                        std::find_if(active_masks_.begin(), active_masks_.end(),
                                     [&](const ActiveMask& m) { return m.first == node.index; });
                    if (it != active_masks_.end())
                        active_masks_.erase(it);
                }
                break;
            }
        }
    }
}

namespace {

// Blends every vertex attribute for a point cut into an edge, with t from 0 to 1. The integer
// channels subtract as int, so a falling value does not wrap, and adding 0.5 rounds to nearest:
// 200 towards 100 at t = 0.25 gives 175.5, stored as 175.
Vertex mix(const Vertex& a, const Vertex& b, float t) {
    auto byte = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(x + (y - x) * t + 0.5f);
    };
    auto word = [t](std::uint16_t x, std::uint16_t y) {
        return static_cast<std::uint16_t>(x + (y - x) * t + 0.5f);
    };
    auto colour = [&](Color32 x, Color32 y) {
        return Color32{byte(x.r, y.r), byte(x.g, y.g), byte(x.b, y.b), byte(x.a, y.a)};
    };
    return {lerp(a.position, b.position, t), lerp(a.uv, b.uv, t),        colour(a.color, b.color),
            word(a.local_u, b.local_u),      word(a.local_v, b.local_v), colour(a.extra, b.extra)};
}

// Keeps the part of `poly` where side(position) >= 0.
template <typename Side>
void clip_polygon(std::vector<Vertex>& poly, std::vector<Vertex>& scratch, Side side) {
    scratch.clear();
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % poly.size()];
        const float da = side(a.position), db = side(b.position);
        if (da >= 0)
            scratch.push_back(a);
        // The edge crosses the line where the signed distance is zero: distances 2 and -6 give t =
        // 2 / 8 = 0.25. The divisor cannot be zero, as just one of the two is negative.
        if ((da >= 0) != (db >= 0))
            scratch.push_back(mix(a, b, da / (da - db)));
    }
    poly.swap(scratch);
}

}  // namespace

bool DrawList::clip_to_masks(Piece& piece) {
    // It can only show inside the masks' shapes, so nothing outside their bounds is lost;
    // cut down, it overlaps less and merges more (a pouring stream is far wider than
    // its bottle).
    Rect clip = active_masks_.front().bounds;
    for (const ActiveMask& m : active_masks_)
        clip = clip.united(m.bounds);
    return cut_to(piece, clip);
}

// Returns false when nothing of the piece is left; the caller must then skip it or zero its count,
// since the early exits leave the piece as it was. A piece wholly inside the clip is also
// untouched, and true is returned.
bool DrawList::cut_to(Piece& piece, const Rect& clip) {
    // An empty clip would leave slivers of no area, still drawn.
    if (!(clip.width > 0) || !(clip.height > 0))
        return false;
    const Rect& b = piece.bounds;
    if (b.x >= clip.x && b.y >= clip.y && b.x + b.width <= clip.x + clip.width &&
        b.y + b.height <= clip.y + clip.height) {
        return true;
    }
    if (!b.overlaps(clip))
        return false;
    const float x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.width, y1 = clip.y + clip.height;
    // The surviving triangles are written as a new run at the end of the index array, so the
    // ranges of other pieces stay valid. The old run remains but the piece no longer points to it,
    // and a piece cut by a clip can be cut again by masks.
    const auto first_out = static_cast<std::uint32_t>(piece_indices_.size());
    std::vector<Vertex>& poly = clip_poly_;
    std::vector<Vertex>& scratch = clip_scratch_;
    Rect bounds;
    bool any = false;
    for (std::uint32_t i = piece.first_index; i + 2 < piece.first_index + piece.index_count;
         i += 3) {
        const std::uint32_t tri[3] = {piece_indices_[i], piece_indices_[i + 1],
                                      piece_indices_[i + 2]};
        // Triangles wholly inside reuse their vertices. Others are cut against the four sides in
        // turn, each pass working on the polygon left by the one before.
        poly.assign({vertices_[tri[0]], vertices_[tri[1]], vertices_[tri[2]]});
        bool inside = true;
        for (const Vertex& v : poly) {
            inside = inside && v.position.x >= x0 && v.position.x <= x1 && v.position.y >= y0 &&
                     v.position.y <= y1;
        }
        if (inside) {
            piece_indices_.insert(piece_indices_.end(), tri, tri + 3);
        } else {
            clip_polygon(poly, scratch, [&](Vec2 p) { return p.x - x0; });
            clip_polygon(poly, scratch, [&](Vec2 p) { return x1 - p.x; });
            clip_polygon(poly, scratch, [&](Vec2 p) { return p.y - y0; });
            clip_polygon(poly, scratch, [&](Vec2 p) { return y1 - p.y; });
            if (poly.size() < 3)
                continue;
            const auto base = static_cast<std::uint32_t>(vertices_.size());
            vertices_.insert(vertices_.end(), poly.begin(), poly.end());
            // The cut polygon is convex, so a fan from its first corner fills it: five corners
            // give triangles 0-1-2, 0-2-3 and 0-3-4.
            for (std::uint32_t k = 1; k + 1 < poly.size(); ++k) {
                piece_indices_.insert(piece_indices_.end(), {base, base + k, base + k + 1});
            }
        }
        for (const Vertex& v : poly) {
            const Rect point{v.position.x, v.position.y, 0, 0};
            bounds = any ? bounds.united(point) : point;
            any = true;
        }
    }
    piece.first_index = first_out;
    piece.index_count = static_cast<std::uint32_t>(piece_indices_.size()) - first_out;
    piece.bounds = bounds;
    return piece.index_count > 0;
}

// Tells whether the command must stay behind this batch. The cheap tests come first; when the
// combined bounds overlap, the pieces are compared one by one, because a batch can span a large
// area with gaps that the command fits into.
bool DrawList::conflicts(const Command& command, const Batch& batch) const {
    const Piece& piece = pieces_[command.piece];
    if (!ordered(command.stencil, batch.state.stencil))
        return false;
    if (!piece.bounds.overlaps(batch.bounds))
        return false;
    if (batch.commands.size() > kPieceChecks)
        return true;
    for (std::uint32_t other : batch.commands) {
        if (piece.bounds.overlaps(pieces_[commands_[other].piece].bounds))
            return true;
    }
    return false;
}

void DrawList::batch() {
    for (std::uint32_t c = 0; c < commands_.size(); ++c) {
        const Command& command = commands_[c];
        DrawState state = pieces_[command.piece].state;
        state.stencil = command.stencil;
        // The earliest draw call it can join without passing anything it must stay behind.
        std::int64_t join = -1;
        const std::int64_t last = static_cast<std::int64_t>(open_used_) - 1;
        const std::int64_t stop =
            std::max<std::int64_t>(0, last - static_cast<std::int64_t>(kLookBack));
        for (std::int64_t b = last; b >= stop; --b) {
            const Batch& candidate = open_[b];
            const bool same = candidate.state == state;
            // The match is noted before the conflict test because a command may join a batch it
            // overlaps, being appended after that batch's draws, but may not pass it. Say A and B
            // differ in state and a new draw matches A: if it is clear of B it joins A, and if it
            // overlaps B the search stops and a new batch is opened.
            if (same)
                join = b;
            if (conflicts(command, candidate))
                break;
        }
        if (join < 0) {
            if (open_used_ == open_.size())
                open_.emplace_back();
            Batch& fresh = open_[open_used_++];
            fresh.state = state;
            fresh.bounds = pieces_[command.piece].bounds;
            fresh.commands.push_back(c);
            continue;
        }
        Batch& target = open_[join];
        target.bounds = target.bounds.united(pieces_[command.piece].bounds);
        target.commands.push_back(c);
    }
    indices_.reserve(piece_indices_.size());
    for (std::uint32_t b = 0; b < open_used_; ++b) {
        const Batch& source = open_[b];
        DrawBatch out{source.state, static_cast<std::uint32_t>(indices_.size()), 0};
        for (std::uint32_t c : source.commands) {
            const Piece& piece = pieces_[commands_[c].piece];
            // Indices refer to the shared vertex array, so the runs of different pieces can be
            // joined without adjusting them.
            indices_.insert(indices_.end(), piece_indices_.begin() + piece.first_index,
                            piece_indices_.begin() + piece.first_index + piece.index_count);
        }
        out.index_count = static_cast<std::uint32_t>(indices_.size()) - out.first_index;
        if (out.index_count > 0)
            batches_.push_back(out);
    }
}

}  // namespace engine
