/*
 * Works out how a canvas maps to its output: its scale, its place among nested canvases, the
 * camera that draws it and the order it sorts by; it also adds up canvas groups down the tree.
 * Queries walk the parent chain and ask the camera for its view afresh, so a change to the
 * hierarchy or the camera shows at the next call. Canvases above that are disabled or inactive are
 * passed over.
 */
#include "engine/canvas.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

const Canvas* enabled_canvas(const Object& object) {
    const Canvas* canvas = object.get_component<Canvas>();
    return canvas && canvas->is_active_and_enabled() ? canvas : nullptr;
}

}  // namespace

void Canvas::set_scale_factor(float factor) {
    if (!std::isfinite(factor) || factor <= 0) {
        log_warning("Canvas: scale factor " + std::to_string(factor) + " ignored");
        return;
    }
    scale_mode_ = CanvasScaleMode::Constant;
    scale_ = factor;
}

void Canvas::set_reference_resolution(Vec2 reference, float match) {
    // Written as !(x > 0) rather than x <= 0 so that NaN is refused too.
    if (!(reference.x > 0) || !(reference.y > 0) || !std::isfinite(reference.x) ||
        !std::isfinite(reference.y)) {
        log_warning("Canvas: reference resolution ignored");
        return;
    }
    scale_mode_ = CanvasScaleMode::ReferenceResolution;
    reference_ = reference;
    match_ = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.0f;
}

float Canvas::scale_for(Vec2 pixels) const {
    if (scale_mode_ == CanvasScaleMode::Constant)
        return scale_;
    const float log_w = std::log2(pixels.x / reference_.x);
    const float log_h = std::log2(pixels.y / reference_.y);
    // Mixing the logarithms gives a geometric blend. With reference 1080x1920 and output
    // 2160x1920, log_w is 1 and log_h is 0, so match 0.5 gives 2^0.5, about 1.41, where a linear
    // mix would give 1.5.
    return std::exp2(log_w + (log_h - log_w) * match_);
}

float Canvas::scale_factor() const {
    const Canvas* root = root_canvas();
    return root->scale_for(root->view().pixels);
}

bool Canvas::is_root() const {
    for (const Object* o = object().parent(); o; o = o->parent()) {
        if (enabled_canvas(*o))
            return false;
    }
    return true;
}

const Canvas* Canvas::root_canvas() const {
    const Canvas* root = this;
    for (const Object* o = object().parent(); o; o = o->parent()) {
        // The walk goes on past the first hit, so the last one kept is the topmost.
        if (const Canvas* c = enabled_canvas(*o))
            root = c;
    }
    return root;
}

bool Canvas::drives_root_rect() const {
    return mode_ == CanvasMode::Camera && is_active_and_enabled() && is_root();
}

Camera* Canvas::drawing_camera() const {
    Camera* own = camera_.get();
    return own && own->is_active_and_enabled() ? own : Camera::main();
}

Affine2 Canvas::root_matrix() const {
    const View v = view();
    // World units per canvas unit: a half height of 5 on 1000 pixels at scale 2 gives 0.01 * 2 =
    // 0.02.
    const float k = v.units_per_pixel() * scale_for(v.pixels);
    return Affine2::translation(v.center) * Affine2::scaling({k, k});
}

Rect Canvas::root_rect() const {
    const View v = view();
    const Vec2 size = v.pixels / scale_for(v.pixels);
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

int Canvas::effective_sorting_order() const {
    if (override_sorting_)
        return sorting_order_;
    for (const Object* o = object().parent(); o; o = o->parent()) {
        // The recursion ends at the first canvas that overrides sorting, so an override halfway up
        // wins over the root's order.
        if (const Canvas* c = enabled_canvas(*o))
            return c->effective_sorting_order();
    }
    return sorting_order_;
}

void Canvas::awake() {
    if (!object().get_component<Transform>()) {
        object().add_component<RectTransform>();
    } else if (!object().get_component<RectTransform>()) {
        log_warning("Canvas on '" + object().name() +
                    "' has a plain transform; it lays out nothing");
    }
}

void CanvasGroup::set_alpha(float alpha) {
    alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
}

GroupState combine(const GroupState& parent, const CanvasGroup* group) {
    if (!group || !group->is_active_and_enabled())
        return parent;
    // Ignoring the parents drops what was added up so far and starts from alpha 1 with both flags
    // on. Otherwise 0.5 under 0.5 gives 0.25, and a flag that is off above stays off.
    const GroupState base = group->ignore_parent_groups() ? GroupState{} : parent;
    return {base.alpha * group->alpha(), base.interactable && group->interactable(),
            base.blocks_raycasts && group->blocks_raycasts()};
}

GroupState group_state(const Object& object) {
    // Walk down from the top so ignore_parent_groups resets what lies above.
    std::vector<const Object*> chain;
    for (const Object* o = &object; o; o = o->parent())
        chain.push_back(o);
    GroupState state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        state = combine(state, (*it)->get_component<CanvasGroup>());
    }
    return state;
}

}  // namespace engine
