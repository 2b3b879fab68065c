/*
 * Plays a rig's animation and emits its posed attachments as textured quads. initialize() builds a
 * skeleton and an animation state from the shared rig data. update() advances the state,
 * apply_pose() carries it into the skeleton, and build_mesh() reads the skeleton's bones and
 * slots, so new animation time shows only after apply_pose().
 */
#include "engine/skeleton_animation.h"

#include "engine/engine.h"
#include "engine/log.h"

#include <cmath>

namespace engine {

// Shares the rig data but builds a fresh skeleton and state, so playback progress is not copied.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Cloneable(other),
      data_(other.data_),
      initial_skin_(other.initial_skin_),
      time_scale_(other.time_scale_) {
    if (data_)
        initialize();
}

void SkeletonAnimation::set_data(std::shared_ptr<const RigData> data) {
    data_ = std::move(data);
    // Dropped first because initialize() returns early while valid(); null data therefore leaves
    // both empty.
    skeleton_.reset();
    state_.reset();
    initialize();
}

void SkeletonAnimation::initialize(bool overwrite) {
    if (!data_ || (valid() && !overwrite))
        return;
    skeleton_ = std::make_unique<Skeleton>(data_);
    state_ = std::make_unique<RigAnimationState>(data_);
    if (!initial_skin_.empty() && !skeleton_->set_skin(initial_skin_))
        log_error("SkeletonAnimation: no skin '" + initial_skin_ + "'");
    skeleton_->update_world();
}

void SkeletonAnimation::set_time_scale(float scale) {
    // Negative, NaN and infinite scales become 0, which stops time: -1 gives 0, 0.5 gives half
    // speed.
    time_scale_ = std::isfinite(scale) && scale > 0 ? scale : 0;
}

void SkeletonAnimation::apply_pose() {
    if (!valid())
        return;
    state_->apply(*skeleton_);
    skeleton_->update_world();
}

void SkeletonAnimation::update() {
    if (valid())
        state_->update(static_cast<float>(Engine::current().time().delta_time()) * time_scale_);
}

void SkeletonAnimation::build_mesh(MeshBuilder& mesh) const {
    if (!valid())
        return;
    const Color32 tint = mesh.color();
    // Bytes become fractions so the tint can multiply slot colors: 51 becomes 0.2.
    const Color renderer{tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f};
    const auto& bones = skeleton_->bones();
    const auto& slots = data_->slots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const RigAttachment* attachment = skeleton_->attachment(static_cast<int>(i));
        if (!attachment || !attachment->sprite.valid())
            continue;
        const Color color = skeleton_->slots()[i].color * renderer;
        if (color.a <= 0)
            continue;
        const Affine2 place = bones[slots[i].bone].world *
                              Affine2::trs({attachment->x, attachment->y}, attachment->rotation,
                                           {attachment->scale_x, attachment->scale_y});
        MeshBuilder piece = mesh.transformed(place);
        const Sprite& sprite = attachment->sprite;
        const Vec2 size = attachment->size;
        piece.begin_piece(sprite.texture.get());
        // Puts the pivot at the local origin: size 100x40 with pivot (0.5, 0) starts at (-50, 0).
        piece.add_quad({-sprite.pivot.x * size.x, -sprite.pivot.y * size.y, size.x, size.y},
                       sprite.uv(), {0, 0, 1, 1}, color.to_color32());
    }
}

}  // namespace engine
