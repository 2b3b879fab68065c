/*
 * Installs itself as the mesh modifier of the graphic on its object while enabled, writing the
 * grey amount into the vertices. A graphic without a material also borrows the shared grey one,
 * and disabling takes back what is still in place.
 */
#include "ui/gray_util.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"

namespace game {

const std::shared_ptr<engine::Material>& GrayUtil::SharedMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto made = std::make_shared<engine::Material>(engine::Shader::grey());
        // The amount comes from the vertices only.
        made->set_float("_GreyAmount", 0);
        return made;
    }();
    return material;
}

void GrayUtil::on_enable() {
    engine::Graphic* target = object().get_component<engine::Graphic>();
    graphic = engine::Handle<engine::Graphic>(target);
    if (!target)
        return;
    target->set_mesh_modifier(this);
    if (!target->shared_material() && !target->has_own_material())
        target->set_shared_material(SharedMaterial());
}

void GrayUtil::on_disable() {
    engine::Graphic* target = graphic.get();
    graphic = {};
    if (!target)
        return;
    // Another modifier or material set in the meantime is left alone.
    if (target->mesh_modifier() == this)
        target->set_mesh_modifier(nullptr);
    if (target->shared_material() == SharedMaterial() && !target->has_own_material())
        target->set_shared_material(nullptr);
}

void GrayUtil::modify_mesh(std::span<engine::Vertex> vertices) const {
    // NaN and infinities count as 0, since clamp would let NaN through to the rounding. An amount
    // of 0.5 gives 127.5, rounded to 128.
    const float amount = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    const auto level = static_cast<std::uint8_t>(std::lround(amount * 255.0f));
    for (engine::Vertex& v : vertices)
        v.extra = {level, level, level, level};
}

}  // namespace game
