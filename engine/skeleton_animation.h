#pragma once
// A rig on a scene object: it poses a skeleton from its animation tracks and draws the
// slots' sprites in slot order, tinted by each slot's colour and the renderer's colour,
// sorted like any world renderer. Tracks advance on game time in the update phase
// (completion callbacks run there); the pose is applied in the late-update phase, so an
// animation set during a frame shows in that frame's drawing.

#include "engine/renderer.h"
#include "engine/rig.h"

#include <memory>
#include <string>

namespace engine {

class SkeletonAnimation : public Cloneable<SkeletonAnimation, Renderer> {
public:
    SkeletonAnimation() = default;
    // A copy has the data and the initial skin, and a fresh skeleton.
    SkeletonAnimation(const SkeletonAnimation& other);

    const std::shared_ptr<const RigData>& data() const { return data_; }
    // Sets the rig and initialises it.
    void set_data(std::shared_ptr<const RigData> data);
    // The skin a fresh skeleton starts with (none: the default skin alone).
    const std::string& initial_skin() const { return initial_skin_; }
    void set_initial_skin(std::string skin) { initial_skin_ = std::move(skin); }

    // A fresh skeleton in its setup pose with the initial skin, and empty tracks. Without
    // `overwrite` it does nothing when one is already made.
    void initialize(bool overwrite = true);
    bool valid() const { return skeleton_ != nullptr; }

    // Null until initialised.
    Skeleton* skeleton() { return skeleton_.get(); }
    const Skeleton* skeleton() const { return skeleton_.get(); }
    RigAnimationState* state() { return state_.get(); }

    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale);

    // Poses the skeleton from its tracks now (otherwise done in the late-update phase).
    void apply_pose();

    void build_mesh(MeshBuilder& mesh) const override;

protected:
    void update() override;
    void late_update() override { apply_pose(); }

private:
    std::shared_ptr<const RigData> data_;
    std::string initial_skin_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<RigAnimationState> state_;
    float time_scale_ = 1;
};

}  // namespace engine
