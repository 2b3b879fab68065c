#pragma once
// What the tutorial guide and the tick marks see of a bottle view: its selection and
// pour-in events, whether it could take a pour, where it is, its data, and the lock that
// stops it from being lifted or put down.

#include "engine/math2d.h"
#include "framework/delegate.h"

namespace game {

class BottleData;

class IGuideBottle {
public:
    using Event = MulticastEvent<IGuideBottle&>;

    // Raised with the bottle itself.
    Event OnSelect;
    Event OnUnSelect;
    Event OnUnSelectSelf;
    Event OnPouringIn;

    // Whether `other` could pour into this bottle now.
    virtual bool CheckPourInFrom(const IGuideBottle& other) const = 0;
    virtual engine::Vec2 GetMidWorldPos() const = 0;
    virtual const BottleData* GuideData() const = 0;
    virtual void LockUpDown(bool on) = 0;

protected:
    ~IGuideBottle() = default;
};

}  // namespace game
