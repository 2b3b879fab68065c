#pragma once
// The look of a closed extra bottle: the "+" while the player holds an extra bottle, the
// video icon otherwise. Made once per bottle from the "WaterBottleAD" template under the
// bottle's tilting part; it follows the player's held count of extra bottles ("AddBottle").

#include <functional>
#include <memory>

#include "engine/component.h"
#include "framework/delegate.h"

namespace engine {
class Object;
class SortingGroup;
}  // namespace engine

namespace game {

class SingleUserData;

class CtrWaterBottleAD : public engine::Cloneable<CtrWaterBottleAD> {
public:
    using Gate = std::function<bool()>;
    using PressAction = std::function<void()>;

    // `gate` answers whether the view is in use (its bottle is closed); `press` runs on a
    // press on the view or its icons.
    void Init(Gate gate, PressAction press, float scale);
    void RefreshAdView();
    // The icons do not depend on whether a video is ready.
    void SetHasADState() { RefreshAdView(); }
    void SetNoADState() { RefreshAdView(); }
    void SetShown(bool on);
    void SetLayer(int order);
    void SetIconScale(float scale);
    void Dispose();

    bool AddIconShown() const;
    bool AdIconShown() const;

    engine::SortingGroup* sortingGroup = nullptr;
    engine::Object* addIcon = nullptr;
    engine::Object* adIcon = nullptr;
    Gate showGate;

protected:
    void on_destroy() override { Dispose(); }

private:
    void OnCounterChanged() { RefreshAdView(); }
    static int HeldCount();

    PressAction press_;
    SingleUserData* listened_ = nullptr;
    Delegate<> listener_;
};

}  // namespace game
