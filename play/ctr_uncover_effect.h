#pragma once
// The sparkle over a bottle whose cloth cover has just opened. Pooled by the play
// controller, which adds this component to each new copy of the uncover template; each
// PlayEffect restarts its particles and reports done after 1.5 s.

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math2d.h"

namespace engine {
class ParticleSystem;
class RectTransform;
}  // namespace engine

namespace game {

class CtrUncoverEffect : public engine::Cloneable<CtrUncoverEffect> {
public:
    static constexpr double kPlaySeconds = 1.5;

    void Init();
    // Under `parent`, centred, at `scale`; `done` after kPlaySeconds.
    void PlayEffect(engine::RectTransform& parent, float scale, std::function<void()> done);
    void Show(bool on);
    void SetWorldPos(engine::Vec2 point);

    engine::RectTransform* rectTrans = nullptr;

private:
    std::vector<engine::ParticleSystem*> particles_;
};

}  // namespace game
