/*
 * Finds or creates the persistent host component for module routines, keeping only a handle to it
 * so that Instance can make a new one once the old no longer resolves.
 */
#include "framework/base_module_mono.h"

#include "engine/engine.h"
#include "engine/handle.h"

namespace game {
namespace {

engine::Handle<BaseModuleMono>& InstanceHandle() {
    static engine::Handle<BaseModuleMono> handle;
    return handle;
}

}  // namespace

BaseModuleMono& BaseModuleMono::Instance() {
    if (BaseModuleMono* mono = InstanceHandle().get())
        return *mono;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    object.dont_destroy_on_load();
    BaseModuleMono& mono = object.add_component<BaseModuleMono>();
    InstanceHandle() = mono;
    return mono;
}

void BaseModuleMono::ResetInstance() {
    if (BaseModuleMono* mono = InstanceHandle().get())
        mono->object().destroy();
    // Dropped at once, so the next Instance call builds a new host whatever state the destroyed
    // object is in.
    InstanceHandle().reset();
}

}  // namespace game
