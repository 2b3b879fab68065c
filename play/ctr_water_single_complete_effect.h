#pragma once
// The particle burst of a completed bottle (also the glow of a newly opened extra bottle),
// whose gravity scales with the bottle's size. Bursts come from the "WaterBottleComplete..."
// and "BottleGlowNew" templates; the controller pools them and each play restarts them from
// the beginning.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math2d.h"
#include "engine/object.h"
#include "play/particle_system_color_helper.h"

namespace engine {
class ParticleSystem;
class RectTransform;
}  // namespace engine

namespace game {

// Scales the gravity of its particle system by a factor of the values the template gave.
class CtrGravityModify : public engine::Cloneable<CtrGravityModify> {
public:
    void Init();
    void ModifyGravity(float factor);

    engine::Vec2 baseGravity;
    engine::ParticleSystem* particle = nullptr;
};

// The particle settings of a system on the same object, written in a template as JSON
// text (the engine's template fields of a particle system do not cover its settings).
class ParticlePreset : public engine::Cloneable<ParticlePreset> {
public:
    std::string settings;

protected:
    void awake() override;
};

class CtrWaterSingleCompleteEffect : public engine::Cloneable<CtrWaterSingleCompleteEffect> {
public:
    static constexpr double kMiddleSeconds = 1.4;
    static constexpr double kEndSeconds = 2.1;

    void CacheComponents();
    // `secondColor` and `capPos` are not used by this look.
    void PlayEffect(engine::Color color, engine::Color secondColor, float scale,
                    engine::RectTransform& parent, engine::Vec2 capPos,
                    std::function<void()> middle, std::function<void()> end, bool useSize,
                    engine::Vec2 size);
    void Show(bool on);

    engine::RectTransform* rectTrans = nullptr;
    std::vector<engine::ParticleSystem*> particleSystems;
    std::vector<ParticleSystemColorHelper*> colorHelpers;
    std::vector<CtrGravityModify*> gravityModifiers;
};

// Every component of type T at or below `root`, inactive ones included.
template <typename T>
void CollectBelow(engine::Object& root, std::vector<T*>& out) {
    if (T* c = root.get_component<T>())
        out.push_back(c);
    for (std::size_t i = 0; i < root.child_count(); ++i)
        CollectBelow(root.child(i), out);
}

}  // namespace game
