/*
 * Lends out streams and rising effects through last-in, first-out lists of engine handles, one
 * list for streams and one for each size of rising effect. Init must run first, since it supplies
 * the parents that new objects are built under. A handle can outlive its object, so a take skips
 * dead entries before it decides to build. An object on loan is in none of the lists, so it
 * returns only when its user releases it.
 */
#include "play/water_effect_pool.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "framework/debug_tool.h"
#include "play/ctr_water_flow.h"
#include "play/ctr_water_rising_effect.h"

namespace game {

void WaterEffectPool::Init(engine::Object& streamParent, engine::Object& risingParent) {
    streamParent_ = streamParent;
    risingParent_ = risingParent;
    flowPool.clear();
    bigRisingPool.clear();
    smallRisingPool.clear();
    // Only starting room: a 65th free stream makes the list grow.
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
        // The entry is already popped, so a dead one is dropped for good and the search goes on
        // with the one before it.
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

// Pushed once however often it comes back: a second entry would hand one object to two
// pours. The release action runs first, as it may give the object back itself (a fade's end).
template <typename T>
void WaterEffectPool::PushFree(std::vector<engine::Handle<T>>& pool, T& object) {
    for (const engine::Handle<T>& free : pool)
        if (free.get() == &object) {
            DebugTool::LogError(DebugTag::GamePlay, "water effect given back twice");
            return;
        }
    pool.emplace_back(object);
}

void WaterEffectPool::ReleaseFlow(CtrWaterFlow& flow) {
    flow.Hide();
    PushFree(flowPool, flow);
}

CtrWaterRisingEffect& WaterEffectPool::GetRising(bool big) {
    // Must be a reference, or the pop would act on a copy.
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
    // The effect itself tells its size, so it can't land in the wrong list.
    PushFree(effect.IsBigEffect() ? bigRisingPool : smallRisingPool, effect);
}

}  // namespace game
