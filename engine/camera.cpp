/*
 * Keeps one shared list of enabled cameras, maintained by the enable and disable hooks, and works
 * out what a camera sees from its object's position, its size and its output. The main camera is
 * searched for in that list on each call, so setting or clearing a target changes the answer at
 * once.
 */
#include "engine/camera.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::vector<Camera*>& registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

void Camera::set_orthographic_size(float size) {
    // NaN compares false with everything, so `size <= 0` alone would let it through.
    if (!std::isfinite(size) || size <= 0) {
        log_warning("Camera: orthographic size " + std::to_string(size) + " ignored");
        return;
    }
    orthographic_size_ = size;
}

View Camera::view() const {
    View v;
    const Transform* t = Transform::of(object());
    v.center = t ? t->position().xy() : Vec2{};
    v.half_height = orthographic_size_;
    v.pixels =
        target_ ? Vec2{static_cast<float>(target_->width()), static_cast<float>(target_->height())}
                : screen().size();
    return v;
}

Camera* Camera::main() {
    for (Camera* camera : registry()) {
        if (!camera->target_)
            return camera;
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::enabled_cameras() {
    return registry();
}

// A camera freed without being disabled must not stay listed.
Camera::~Camera() {
    std::erase(registry(), this);
}

void Camera::on_enable() {
    registry().push_back(this);
}

void Camera::on_disable() {
    std::erase(registry(), this);
}

View view_of(const Camera* camera) {
    return camera ? camera->view() : View::pixel_view(screen().size());
}

}  // namespace engine
