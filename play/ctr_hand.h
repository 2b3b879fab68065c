#pragma once
// The guide's pointing hand: jumps onto a bottle's middle and fades in there with its
// sparkles while its tapping clip plays. Parts are found by name under its object: the
// image "handImg" and the particle object "particle"; its own Animation plays the clip.

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "play/particle_system_alpha_helper.h"

namespace game {

class IGuideBottle;

class CtrHand : public engine::Cloneable<CtrHand> {
public:
    engine::Image* handImg = nullptr;
    engine::Object* particle = nullptr;
    engine::Animation* handAnim = nullptr;
    engine::RectTransform* rectTrans = nullptr;
    ParticleSystemAlphaHelper* particleAlpha = nullptr;

    // Finds the parts; the hand starts invisible (image and sparkles at alpha 0).
    void Init();
    void SetShown(bool on);
    // Moves onto the bottle's middle at once and fades in over `seconds` (0: at once).
    void PointAt(const IGuideBottle& bottle, float seconds);

    bool Shown() const { return object().active_self(); }
    float ImageAlpha() const { return handImg ? handImg->color().a : 0; }
    float ParticleAlpha() const { return particleAlpha ? particleAlpha->Alpha() : 0; }
};

}  // namespace game
