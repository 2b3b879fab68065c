#pragma once
// The base of the save-backed modules: each keeps one record as JSON text in the
// stored settings under a key of its own, loads it with a fallback to a fresh
// default, and is written at the save points together with every other module
// that changed. The save points are the app's exit event (subscribed here) and
// the moment before any page or pop-up is shown (the module registry subscribes it to
// the UI's before-show event). Main thread only.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine.h"
#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"

namespace game {

class BaseModule {
public:
    BaseModule() = default;
    BaseModule(const BaseModule&) = delete;
    BaseModule& operator=(const BaseModule&) = delete;
    // A module destroyed while it waits for a save point leaves the set.
    virtual ~BaseModule();

    // The module's start; the base does nothing.
    virtual void Init() {}
    // Stores the module's record; does not flush the stored settings.
    virtual void Save() = 0;

    // EnsureDirtySet, then Init.
    void Setup();
    void MarkDirty();
    bool IsDirty() const { return isDirty; }
    // Writes now; the module stays in the set and is written again at the next save point.
    void SaveNow();

    // Creates the set on first need and subscribes SaveAllDirty to OnExitGame.
    static void EnsureDirtySet();
    // The save point: every changed module is written once, in the order it changed.
    static void SaveAllDirty();
    static int DirtyCount() { return static_cast<int>(DirtyModules().size()); }
    // Forgets the set and its subscription (tests).
    static void ResetDirtySet();

    // Runs or stops a routine on the modules' host object (BaseModuleMono).
    static engine::RoutineHandle StartRoutine(engine::Routine routine);
    static void StopRoutine(const engine::RoutineHandle& handle);

    // Keeps an unreadable stored text of `key` under UnreadableKey(key) (logged), so the
    // default that replaces it at the next save point does not destroy it.
    static void KeepAside(std::string_view key, const std::string& text);
    // The side key where an unreadable record of `key` is kept.
    static std::string UnreadableKey(std::string_view key) {
        return std::string(key) + ".unreadable";
    }

protected:
    // The record stored under key, or a new default record (and the module marked
    // changed) when the key is missing, the text holds no record or does not parse;
    // a parse failure is logged as typeName + "ParseSaveData:" + the error. A text that
    // gave no record is kept under UnreadableKey(key) before the default replaces it.
    template <typename T>
    T LoadSaveData(std::string_view key, std::string_view typeName) {
        if (SaveTool::HasKey(key)) {
            const std::string text = SaveTool::GetString(key);
            try {
                if (auto record = JsonUtil::FromJson<T>(text))
                    return *record;
            } catch (const std::exception& e) {
                DebugTool::LogError(DebugTag::Module,
                                    std::string(typeName) + "ParseSaveData:" + e.what());
            }
            KeepAside(key, text);
        }
        MarkDirty();
        return T();
    }

    bool isDirty = false;

private:
    static std::vector<BaseModule*>& DirtyModules();
};

}  // namespace game
