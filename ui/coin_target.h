/*
 * Interfaces without state that link coin effects to their landing place: an owner hands out its
 * target, which gives a world position and takes the hit calls.
 */
#pragma once

#include "engine/math2d.h"

namespace game {

// Where the coin fly effects land.
class ICoinTarget {
public:
    virtual ~ICoinTarget() = default;
    virtual void PlayHitSound() = 0;
    virtual void DoHit() = 0;
    virtual void SetOverrideCanvas(bool on) = 0;
    virtual void SetCoinTxt(int amount) = 0;
    virtual engine::Vec3 GetFlyTargetWorldPos() = 0;
    virtual void ResetState() = 0;
};

class IHasCoinTarget {
public:
    virtual ~IHasCoinTarget() = default;
    virtual ICoinTarget* GetCoinTarget() = 0;
};

}  // namespace game
