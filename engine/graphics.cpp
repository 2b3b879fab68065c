/*
 * Turns a scene into device passes. A pass empties one shared draw list, walks the object tree
 * into it, finishes it and submits it with its camera's view and background. The walk hands space,
 * opacity and a drawing flag down to the children and puts matching pushes and pops around them.
 * Target cameras go first, so their pictures are ready for the screen pass, and queued captures
 * read the screen after that. Blits reuse the same list, so they must not run while a walk is
 * filling it.
 */
#include "engine/graphics.h"

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/rect_mask.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"
#include "engine/transform.h"

#include <exception>
#include <typeinfo>

namespace engine {
namespace {

// Which component types are drawing nodes, by type: a cast per component per frame costs
// more than the rest of the walk.
using NodeTypes = std::vector<std::pair<const void*, bool>>;

// Looks the dynamic type up by the address of its type_info and runs the dynamic_cast just for an
// address not seen before. The answer depends on the class alone, so the cache stays right from
// frame to frame.
const detail::DrawNode* as_node(const Component& c, NodeTypes& known) {
    const void* type = &typeid(c);
    for (const auto& [seen, node] : known) {
        if (seen == type)
            return node ? static_cast<const detail::DrawNode*>(&c) : nullptr;
    }
    const auto* node = dynamic_cast<const detail::DrawNode*>(&c);
    known.emplace_back(type, node != nullptr);
    return node;
}

// One pass's walk over the scene, parents before children, siblings in order.
class Walk {
public:
    Walk(DrawList& list, const Camera* camera, bool main_pass, NodeTypes& known)
        : list_(list), camera_(camera), main_pass_(main_pass), known_(known) {}

    void visit(const Object& object, const Space& parent, float alpha, bool in_canvas,
               bool drawing);

private:
    void draw(const Object& object, const Space& space, float alpha);

    DrawList& list_;
    const Camera* camera_;
    bool main_pass_;
    NodeTypes& known_;
};

// `drawing` says whether this pass owns what is met here. When it is false the walk still goes on,
// because a canvas further down may belong to this pass.
void Walk::visit(const Object& object, const Space& parent, float alpha, bool in_canvas,
                 bool drawing) {
    if (object.is_destroyed() || !object.active_in_hierarchy())
        return;
    const Transform* transform = nullptr;
    const Canvas* canvas = nullptr;
    const CanvasGroup* group = nullptr;
    const SortingGroup* sorting = nullptr;
    bool clips = false;
    bool drawables = false;
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        const Component& c = object.component(i);
        if (c.is_destroyed())
            continue;
        const auto* node = as_node(c, known_);
        if (!node)
            continue;
        const bool on = c.is_active_and_enabled();
        switch (node->node_kind()) {
            case detail::NodeKind::Transform:
                // The first transform counts even when it is switched off; the canvas and group
                // kinds below must be enabled.
                if (!transform)
                    transform = static_cast<const Transform*>(node);
                break;
            case detail::NodeKind::Canvas:
                if (!canvas && on)
                    canvas = static_cast<const Canvas*>(node);
                break;
            case detail::NodeKind::CanvasGroup:
                if (!group && on)
                    group = static_cast<const CanvasGroup*>(node);
                break;
            case detail::NodeKind::SortingGroup:
                if (!sorting && on)
                    sorting = static_cast<const SortingGroup*>(node);
                break;
            case detail::NodeKind::Renderer:
            case detail::NodeKind::Mask:
                drawables = drawables || on;
                break;
            case detail::NodeKind::RectMask:
                clips = clips || on;
                break;
            case detail::NodeKind::Camera:
                break;
        }
    }

    const bool root_canvas = canvas && !in_canvas;
    Space space;
    if (root_canvas && canvas->mode() == CanvasMode::Camera) {
        // Drawn by its own camera's pass only; nothing under it belongs to another.
        const Camera* owner = canvas->drawing_camera();
        // A canvas whose camera draws into a target is taken by that camera's pass and refused by
        // the screen pass. One with no camera, or with a camera that has no target, goes to the
        // screen.
        drawing = main_pass_ ? !owner || !owner->target() : owner == camera_;
        if (!drawing)
            return;
        const float z = transform ? transform->local_z() : 0;
        // The parent's world matrix is not used here; of the parent's space only z carries over.
        space = {canvas->root_matrix(), canvas->root_rect(), parent.z + z};
    } else {
        if (root_canvas)
            drawing = main_pass_;
        space = transform ? transform->child_space(parent) : Space{parent.world, {}, parent.z};
    }
    // Opacity multiplies down the tree: 0.5 under 0.5 gives 0.25, while a group that ignores its
    // parents restarts at its own 0.5.
    if (group)
        alpha = group->ignore_parent_groups() ? group->alpha() : alpha * group->alpha();

    if (sorting)
        list_.push_sorting_group(sorting->sorting_order());
    const bool block = drawing && canvas && (root_canvas || canvas->override_sorting());
    if (block)
        list_.push_canvas(canvas->sorting_order());
    // Pushed before the object draws, so its own pictures are clipped along with its children.
    if (clips)
        list_.push_clip(clip_bounds(space.world, space.rect));
    if (drawing && drawables)
        draw(object, space, alpha);
    for (std::size_t i = 0; i < object.child_count(); ++i) {
        visit(object.child(i), space, alpha, in_canvas || canvas, drawing);
    }
    // The pops mirror the pushes in reverse order and under the same conditions, so the next
    // sibling starts with a balanced list.
    if (clips)
        list_.pop_clip();
    if (block)
        list_.pop_canvas();
    if (sorting)
        list_.pop_sorting_group();
}

// Goes through the components again, now that space and opacity are settled. A renderer or mask
// that throws is logged and the loop goes on with the next component.
void Walk::draw(const Object& object, const Space& space, float alpha) {
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        const Component& c = object.component(i);
        if (c.is_destroyed() || !c.is_active_and_enabled())
            continue;
        const auto* node = as_node(c, known_);
        if (!node)
            continue;
        try {
            if (node->node_kind() == detail::NodeKind::Renderer) {
                const auto& renderer = static_cast<const Renderer&>(*node);
                Color color = renderer.color();
                // Alpha 0.5 under groups worth 0.5 is drawn at 0.25; at zero the renderer is
                // skipped before a mesh is begun.
                color.a *= alpha;
                if (color.a <= 0)
                    continue;
                MeshBuilder mesh =
                    list_.begin_renderer(space.world, space.rect, color.to_color32(),
                                         &renderer.drawn_material(), renderer.mask_interaction(),
                                         renderer.sorting_order(), renderer.draws_in_canvas());
                renderer.write_mesh(mesh);
            } else if (node->node_kind() == detail::NodeKind::Mask) {
                const auto& mask = static_cast<const SpriteMask&>(*node);
                MeshBuilder mesh = list_.begin_mask(space.world, mask.alpha_cutoff(),
                                                    mask.range_back(), mask.range_front());
                mask.build_mesh(mesh);
            }
        } catch (const std::exception& e) {
            log_error("Graphics: drawing '" + object.name() + "' failed: " + e.what());
        }
    }
}

Bitmap white_pixel() {
    return Bitmap(1, 1, {255, 255, 255, 255});
}

}  // namespace

// Members are built in the order of their declaration, so white_ must stay declared before list_,
// which is given its pointer.
Graphics::Graphics(std::unique_ptr<RenderDevice> device)
    : device_(std::move(device)),
      white_(Texture::create(white_pixel(), TextureFilter::Nearest)),
      list_(white_.get()) {}

Graphics::~Graphics() = default;

void Graphics::render(const Scene& scene) {
    device_->collect_garbage();
    stats_ = {};
    // Post-render callbacks may enable or disable cameras.
    const std::vector<Camera*> cameras = Camera::enabled_cameras();
    for (Camera* camera : cameras) {
        // Checked again here, as an earlier callback may have switched this camera off. A target
        // camera enabled by a callback is not in the copied list and waits for the next frame.
        if (!camera->is_active_and_enabled() || !camera->target())
            continue;
        // Keeps the target alive through the callback, even if the callback gives the camera
        // another one.
        const std::shared_ptr<RenderTarget> target = camera->target();
        pass(scene, camera, target.get());
        if (const Camera::PostRender callback = camera->post_render()) {
            try {
                callback(*this, *target);
            } catch (const std::exception& e) {
                log_error(std::string("Graphics: a camera's post-render step failed: ") + e.what());
            }
        }
    }
    pass(scene, Camera::main(), nullptr);
    if (!captures_.empty()) {
        const Bitmap shot = read_screen();
        // The queue is emptied before the callbacks run, so a capture requested by one of them
        // waits for the next frame and does not disturb this loop.
        auto waiting = std::move(captures_);
        captures_.clear();
        for (auto& done : waiting)
            done(shot);
    }
}

// A null target means the screen pass, where plain roots start out drawing. In a target pass they
// start switched off, until a canvas bound to the camera switches drawing on.
void Graphics::pass(const Scene& scene, const Camera* camera, RenderTarget* target) {
    list_.clear();
    Walk walk(list_, camera, target == nullptr, node_types_);
    for (std::size_t i = 0; i < scene.root_count(); ++i) {
        walk.visit(scene.root(i), Space{}, 1, false, target == nullptr);
    }
    list_.finish();
    submit(view_of(camera), target, camera ? camera->background() : Color::black(), true);
}

void Graphics::submit(const View& view, RenderTarget* target, Color clear, bool blend) {
    RenderPass pass;
    pass.target = target;
    pass.view = view;
    pass.clear_color = clear;
    pass.blend = blend;
    pass.vertices = list_.vertices();
    pass.indices = list_.indices();
    pass.batches = list_.batches();
    device_->submit(pass);
    ++stats_.passes;
    stats_.draw_calls += static_cast<int>(list_.batches().size());
    stats_.pieces += list_.draw_count();
    stats_.vertices += static_cast<int>(list_.vertices().size());
}

// Records one quad in the shared list, discarding what it held. A pass no longer needs its list
// once submitted, so post-render callbacks can call this; their blits count in the frame's stats.
void Graphics::blit(const Texture& source, RenderTarget& target, const Material* material) {
    list_.clear();
    const View view =
        View::pixel_view({static_cast<float>(target.width()), static_cast<float>(target.height())});
    MeshBuilder mesh = list_.begin_renderer(
        {}, {}, {255, 255, 255, 255}, material ? material : Material::default_material().get(),
        MaskInteraction::None, 0, false);
    mesh.begin_piece(&source);
    // Both pictures run top to bottom, so the top row lands on the top row.
    mesh.add_quad(view.world_rect(), {0, 1, 1, -1});
    list_.finish();
    submit(view, &target, Color::clear(), false);
}

// An empty function is dropped, because calling one would throw. A request made by a post-render
// callback is still served in the frame being drawn.
void Graphics::capture_next_frame(std::function<void(Bitmap)> done) {
    if (done)
        captures_.push_back(std::move(done));
}

// The hook holds this object and the engine by reference, so both must outlive it. The scene is
// asked for at each call, not stored.
std::uint64_t Graphics::attach(Engine& engine, std::function<void()> before,
                               std::function<void()> after) {
    return engine.add_phase_hook(
        Phase::Render, [this, &engine, before = std::move(before), after = std::move(after)] {
            if (before)
                before();
            render(engine.scene());
            if (after)
                after();
        });
}

}  // namespace engine
