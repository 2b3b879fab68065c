#pragma once
// Greys a UI graphic through its vertices: every vertex the graphic draws carries the
// grey amount in its extra channel, which the grey shader reads. Greyed graphics share
// one grey material, so they still batch with each other whatever their amounts.

#include <memory>
#include <span>

#include "engine/component.h"
#include "engine/material.h"
#include "engine/renderer.h"

namespace game {

class GrayUtil : public engine::Cloneable<GrayUtil>, private engine::MeshModifier {
public:
    GrayUtil() = default;
    GrayUtil(const GrayUtil& other) : Cloneable(other), value(other.value) {}

    // 0 shows the graphic as it is, 1 fully grey; set in the scene or by the owner.
    float value = 0;

    // The grey material greyed graphics draw with unless they have their own.
    static const std::shared_ptr<engine::Material>& SharedMaterial();

protected:
    void on_enable() override;
    void on_disable() override;

private:
    void modify_mesh(std::span<engine::Vertex> vertices) const override;

    engine::Handle<engine::Graphic> graphic;
};

}  // namespace game
