/*
 * Creates, on first request, one scene object that survives scene loads, and hands out its
 * component or the object itself, so code without an object of its own can attach components
 * there. All access runs through one static handle, which Reset empties again.
 */
#include "bundles/qbundle_mono.h"

#include "bundles/bundle_platform.h"
#include "engine/engine.h"

namespace game {

namespace {

engine::Handle<QBundleMono>& Current() {
    static engine::Handle<QBundleMono> instance;
    return instance;
}

}  // namespace

QBundleMono& QBundleMono::Instance() {
    auto& current = Current();
    if (!current) {
        engine::Object& host = engine::Engine::current().scene().create(kObjectName);
        host.dont_destroy_on_load();
        current = engine::Handle<QBundleMono>(host.add_component<QBundleMono>());
    }
    return *current;
}

engine::Object& QBundleMono::GetHostObject() {
    return Instance().object();
}

void QBundleMono::Reset() {
    if (auto* instance = Current().get())
        instance->object().destroy();
    Current().reset();
}

}  // namespace game
