/*
 * Picks the material a renderer draws with and passes its finished mesh through the modifier. A
 * renderer's own material wins over the shared one, and the shared one over the default.
 * material() makes the own copy on first call, while drawn_material() only reads and creates
 * nothing.
 */
#include "engine/renderer.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

namespace engine {

Renderer::Renderer(const Renderer& other)
    : DrawNode(other),
      color_(other.color_),
      sorting_order_(other.sorting_order_),
      mask_interaction_(other.mask_interaction_),
      shared_(other.shared_),
      own_(other.own_ ? std::make_unique<Material>(*other.own_) : nullptr) {}

void Renderer::set_shared_material(std::shared_ptr<Material> material) {
    shared_ = std::move(material);
    own_.reset();
}

Material& Renderer::material() {
    if (!own_) {
        own_ = std::make_unique<Material>(shared_ ? *shared_ : *Material::default_material());
    }
    return *own_;
}

const Material& Renderer::drawn_material() const {
    if (own_)
        return *own_;
    if (shared_)
        return *shared_;
    return *Material::default_material();
}

void Renderer::write_mesh(MeshBuilder& mesh) const {
    // The builder may already hold vertices written earlier; the mark limits the modifier to those
    // build_mesh() adds here.
    const std::size_t first = mesh.vertex_mark();
    build_mesh(mesh);
    if (modifier_)
        modifier_->modify_mesh(mesh.vertices_since(first));
}

RectTransform* Graphic::rect_transform() const {
    return RectTransform::of(object());
}

void Graphic::awake() {
    // Only an object without a transform gets one; an existing plain transform is kept.
    if (!object().get_component<Transform>()) {
        object().add_component<RectTransform>();
    } else if (!rect_transform()) {
        log_warning("UI graphic on '" + object().name() +
                    "' has a plain transform; it has no rectangle");
    }
}

}  // namespace engine
