#pragma once
// Pools of the pour effects: streams and the big and small rising effects. Taking pops
// the last free one or builds a new one under the pool's parent; giving back hides it
// and keeps it. The pools have no upper bound, so a pour never fails for want of one.

#include <vector>

#include "engine/handle.h"

namespace engine {
class Object;
}

namespace game {

class CtrWaterFlow;
class CtrWaterRisingEffect;

class WaterEffectPool {
public:
    static constexpr int kFlowCapacity = 64;
    static constexpr int kRisingCapacity = 2;

    void Init(engine::Object& streamParent, engine::Object& risingParent);

    CtrWaterFlow& GetFlow();
    void ReleaseFlow(CtrWaterFlow& flow);
    CtrWaterRisingEffect& GetBigRisingEffect();
    CtrWaterRisingEffect& GetSmallRisingEffect();
    void ReleaseRisingEffect(CtrWaterRisingEffect& effect);

    int FreeFlows() const { return static_cast<int>(flowPool.size()); }
    int FreeRising(bool big) const {
        return static_cast<int>((big ? bigRisingPool : smallRisingPool).size());
    }
    // Objects built since Init.
    int Created() const { return created_; }

private:
    template <typename T>
    static T* PopLive(std::vector<engine::Handle<T>>& pool);
    template <typename T>
    static void PushFree(std::vector<engine::Handle<T>>& pool, T& object);
    CtrWaterRisingEffect& GetRising(bool big);

    engine::Handle<engine::Object> streamParent_;
    engine::Handle<engine::Object> risingParent_;
    std::vector<engine::Handle<CtrWaterFlow>> flowPool;
    std::vector<engine::Handle<CtrWaterRisingEffect>> bigRisingPool;
    std::vector<engine::Handle<CtrWaterRisingEffect>> smallRisingPool;
    int created_ = 0;
};

}  // namespace game
