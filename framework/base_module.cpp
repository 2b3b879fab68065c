#include "framework/base_module.h"

#include <algorithm>

#include "engine/engine.h"
#include "framework/base_module_mono.h"
#include "framework/event_bus.h"

namespace game {
namespace {

struct DirtySet {
    bool made = false;
    std::vector<BaseModule*> modules;
    EventAction exitHandler;
};

DirtySet& Set() {
    static DirtySet set;
    return set;
}

}  // namespace

std::vector<BaseModule*>& BaseModule::DirtyModules() {
    return Set().modules;
}

BaseModule::~BaseModule() {
    auto& modules = DirtyModules();
    modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
}

void BaseModule::Setup() {
    EnsureDirtySet();
    Init();
}

void BaseModule::MarkDirty() {
    isDirty = true;
    EnsureDirtySet();
    auto& modules = DirtyModules();
    if (std::find(modules.begin(), modules.end(), this) == modules.end())
        modules.push_back(this);
}

void BaseModule::SaveNow() {
    Save();
    isDirty = false;
}

void BaseModule::EnsureDirtySet() {
    DirtySet& set = Set();
    if (set.made)
        return;
    set.made = true;
    set.exitHandler = EventAction([] { SaveAllDirty(); });
    EventManager::GetInstance().AddListener(GEventType::OnExitGame, set.exitHandler);
}

void BaseModule::SaveAllDirty() {
    // A Save that marks a module again lands in the next round, not this one.
    std::vector<BaseModule*> modules;
    modules.swap(DirtyModules());
    for (BaseModule* module : modules) {
        // Cleared first, so a Save that changes its own module leaves it marked.
        module->isDirty = false;
        try {
            module->Save();
        } catch (const std::exception& e) {
            // One broken module must not keep the others from being written.
            DebugTool::LogError(DebugTag::Module, std::string("SaveAllDirty:") + e.what());
        }
    }
}

void BaseModule::KeepAside(std::string_view key, const std::string& text) {
    // Nothing to keep from an empty text; the next save point replaces the key itself.
    if (text.empty() || text == "null")
        return;
    DebugTool::LogErrorFormat(DebugTag::Module, "{0} kept aside as {1}", key, UnreadableKey(key));
    SaveTool::SetString(UnreadableKey(key), text);
}

engine::RoutineHandle BaseModule::StartRoutine(engine::Routine routine) {
    return BaseModuleMono::Instance().object().start_routine(std::move(routine));
}

void BaseModule::StopRoutine(const engine::RoutineHandle& handle) {
    handle.stop();
}

void BaseModule::ResetDirtySet() {
    DirtySet& set = Set();
    if (set.made)
        EventManager::GetInstance().RemoveListener(GEventType::OnExitGame, set.exitHandler);
    set = DirtySet();
}

}  // namespace game
