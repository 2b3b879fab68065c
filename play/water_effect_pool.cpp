#include "play/water_effect_pool.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "play/ctr_water_flow.h"
#include "play/ctr_water_rising_effect.h"

namespace game {

void WaterEffectPool::Init(engine::Object& streamParent, engine::Object& risingParent) {
    streamParent_ = streamParent;
    risingParent_ = risingParent;
    flowPool.clear();
    bigRisingPool.clear();
    smallRisingPool.clear();
    flowPool.reserve(kFlowCapacity);
    bigRisingPool.reserve(kRisingCapacity);
    smallRisingPool.reserve(kRisingCapacity);
    created_ = 0;
}

template <typename T>
T* WaterEffectPool::PopLive(std::vector<engine::Handle<T>>& pool) {
    while (!pool.empty()) {
        engine::Handle<T> handle = pool.back();
        pool.pop_back();
        if (T* live = handle.get())
            return live;
    }
    return nullptr;
}

CtrWaterFlow& WaterEffectPool::GetFlow() {
    if (CtrWaterFlow* flow = PopLive(flowPool))
        return *flow;
    ++created_;
    engine::Object* parent = streamParent_.get();
    if (!parent)
        parent = &engine::Engine::current().scene().create("WaterEffectPool");
    return CtrWaterFlow::Create(*parent);
}

void WaterEffectPool::ReleaseFlow(CtrWaterFlow& flow) {
    flow.Hide();
    flowPool.emplace_back(flow);
}

CtrWaterRisingEffect& WaterEffectPool::GetRising(bool big) {
    auto& pool = big ? bigRisingPool : smallRisingPool;
    if (CtrWaterRisingEffect* effect = PopLive(pool))
        return *effect;
    ++created_;
    engine::Object* parent = risingParent_.get();
    if (!parent)
        parent = &engine::Engine::current().scene().create("WaterEffectPool");
    return CtrWaterRisingEffect::Create(
        *parent, big ? CtrWaterRisingEffect::kBigKind : CtrWaterRisingEffect::kSmallKind);
}

CtrWaterRisingEffect& WaterEffectPool::GetBigRisingEffect() {
    return GetRising(true);
}
CtrWaterRisingEffect& WaterEffectPool::GetSmallRisingEffect() {
    return GetRising(false);
}

void WaterEffectPool::ReleaseRisingEffect(CtrWaterRisingEffect& effect) {
    effect.Show(false);
    (effect.IsBigEffect() ? bigRisingPool : smallRisingPool).emplace_back(effect);
}

}  // namespace game
