#pragma once
// Canvases hold UI: the graphics under a canvas draw in hierarchy order (parents before
// children, siblings in order), as one block sorted among the world's renderers by the
// canvas's sorting order. A canvas under another canvas belongs to it unless it overrides
// sorting, in which case it is a block of its own with its own order.
//
// A root canvas (no canvas above it) in camera mode covers its camera's view: its
// rectangle is the output's size divided by the scale factor, centred on the camera, and it
// is drawn by that camera only. In world mode it is laid out by its own rect transform and
// drawn by the main camera.
//
// Canvas groups fade and switch off input for a subtree: alphas multiply down the tree,
// and a group that ignores its parents starts afresh.

#include "engine/camera.h"
#include "engine/draw_node.h"
#include "engine/handle.h"
#include "engine/math2d.h"

namespace engine {

class Object;
class RectTransform;

enum class CanvasMode { Camera, World };
enum class CanvasScaleMode { Constant, ReferenceResolution };

class Canvas : public Cloneable<Canvas, detail::DrawNode> {
public:
    Canvas() : Cloneable(detail::NodeKind::Canvas) {}

    int sorting_order() const { return sorting_order_; }
    void set_sorting_order(int order) { sorting_order_ = order; }
    // Only nested canvases use it: a root canvas always sorts by its own order.
    bool override_sorting() const { return override_sorting_; }
    void set_override_sorting(bool on) { override_sorting_ = on; }

    CanvasMode mode() const { return mode_; }
    void set_mode(CanvasMode mode) { mode_ = mode; }
    // The camera a camera-mode root canvas covers; none: the main camera.
    Camera* camera() const { return camera_.get(); }
    void set_camera(Camera* camera) { camera_ = Handle<Camera>(camera); }

    // Scale of a root canvas: canvas units per output pixel is 1 / scale_factor.
    CanvasScaleMode scale_mode() const { return scale_mode_; }
    // Constant scale (non-positive or non-finite values are ignored).
    void set_scale_factor(float factor);
    // Scales so the reference size fits: `match` 0 follows the width, 1 the height, values
    // between mix them logarithmically.
    void set_reference_resolution(Vec2 reference, float match);
    Vec2 reference_resolution() const { return reference_; }
    float match_width_or_height() const { return match_; }
    // The scale in effect; nested canvases report their root's.
    float scale_factor() const;

    // No enabled canvas above it.
    bool is_root() const;
    // The topmost enabled canvas at or above this one.
    const Canvas* root_canvas() const;
    // A root camera canvas that is enabled lays out its own rect transform.
    bool drives_root_rect() const;
    // The camera drawing a camera-mode root canvas: its own or the main one (may be null).
    Camera* drawing_camera() const;
    View view() const { return view_of(drawing_camera()); }
    // Canvas space to world, and the canvas's rectangle, for a driven root canvas.
    Affine2 root_matrix() const;
    Rect root_rect() const;

    // The sorting order the canvas's block uses: its own when it is a root or overrides,
    // otherwise its root's.
    int effective_sorting_order() const;

protected:
    // A canvas needs a rect transform; one is added when the object has no transform.
    void awake() override;

private:
    float scale_for(Vec2 pixels) const;

    int sorting_order_ = 0;
    bool override_sorting_ = false;
    CanvasMode mode_ = CanvasMode::Camera;
    Handle<Camera> camera_;
    CanvasScaleMode scale_mode_ = CanvasScaleMode::Constant;
    float scale_ = 1;
    Vec2 reference_{1080, 1920};
    float match_ = 0;
};

class CanvasGroup : public Cloneable<CanvasGroup, detail::DrawNode> {
public:
    CanvasGroup() : Cloneable(detail::NodeKind::CanvasGroup) {}

    float alpha() const { return alpha_; }
    // Clamped to 0..1.
    void set_alpha(float alpha);
    bool interactable() const { return interactable_; }
    void set_interactable(bool on) { interactable_ = on; }
    bool blocks_raycasts() const { return blocks_raycasts_; }
    void set_blocks_raycasts(bool on) { blocks_raycasts_ = on; }
    bool ignore_parent_groups() const { return ignore_parent_groups_; }
    void set_ignore_parent_groups(bool on) { ignore_parent_groups_ = on; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocks_raycasts_ = true;
    bool ignore_parent_groups_ = false;
};

// What the enabled canvas groups on an object and above it add up to.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;
};
GroupState group_state(const Object& object);
// One step down the tree: `parent` combined with `group` (which may be null).
GroupState combine(const GroupState& parent, const CanvasGroup* group);

// World renderers, masks and canvas blocks under a sorting group sort among themselves,
// and the whole group sorts as one unit by the group's order where it sits. UI graphics
// stay in their canvas's block.
class SortingGroup : public Cloneable<SortingGroup, detail::DrawNode> {
public:
    SortingGroup() : Cloneable(detail::NodeKind::SortingGroup) {}

    int sorting_order() const { return sorting_order_; }
    void set_sorting_order(int order) { sorting_order_ = order; }

private:
    int sorting_order_ = 0;
};

}  // namespace engine
