#pragma once
// Common base of the drawing components (transforms, renderers, masks, rect clips,
// canvases, groups, cameras), so the frame's walk over the scene tells them apart with one cast.

#include "engine/component.h"

#include <cstdint>

namespace engine::detail {

enum class NodeKind : std::uint8_t {
    Transform,
    Renderer,
    Mask,
    RectMask,
    Canvas,
    CanvasGroup,
    SortingGroup,
    Camera
};

class DrawNode : public Component {
public:
    NodeKind node_kind() const { return kind_; }

protected:
    explicit DrawNode(NodeKind kind) : kind_(kind) {}
    DrawNode(const DrawNode&) = default;

private:
    NodeKind kind_;
};

}  // namespace engine::detail
