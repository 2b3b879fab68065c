/*
 * Holds the main and special level numbers, loads and saves them, and moves them on when WaterGame
 * reports a win. Init repairs the loaded record and subscribes OnGameWon, and the destructor
 * unsubscribes it. The puzzle model reads the main level through UserProgressHook.
 */
#include "meta/user_progress_module.h"

#include <algorithm>

#include "framework/json_util.h"
#include "meta/module_registry.h"
#include "puzzle/water_game.h"

namespace game {

void to_json(engine::Json& j, const UserProgressSaveData& r) {
    j = engine::Json::object();
    j["curMainLevel"] = r.curMainLevel;
    j["curSpecialLevel"] = r.curSpecialLevel;
}

void from_json(const engine::Json& j, UserProgressSaveData& r) {
    if (!j.is_object())
        throw JsonParseError("user progress is not an object");
    // A missing level reads as 0, which Init then turns into 1.
    r.curMainLevel = engine::json_get(j, "curMainLevel", 0);
    r.curSpecialLevel = engine::json_get(j, "curSpecialLevel", 0);
}

UserProgressModule::~UserProgressModule() {
    // The id 0 stands for no subscription. The listener captures `this`, so it must not outlive
    // the module.
    if (winListener)
        WaterGame::RemoveGameWinListener(winListener);
}

void UserProgressModule::Init() {
    saveData = LoadSaveData<UserProgressSaveData>(kSaveKey, "UserProgressSaveData");
    // A level past the last one is no level either.
    if (saveData.curMainLevel <= 0 || saveData.curMainLevel > IUserProgress::kMaxMainLevel)
        saveData.curMainLevel = 1;
    if (saveData.curSpecialLevel <= 0)
        saveData.curSpecialLevel = 1;
    if (!winListener)
        winListener = WaterGame::AddGameWinListener([this](WaterGame& game) { OnGameWon(game); });
}

void UserProgressModule::Save() {
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(saveData));
}

void UserProgressModule::SetMainLevel(int level) {
    saveData.curMainLevel = level;
    MarkDirty();
}

// Wins in other modes leave the main level alone, but the special level is still worked out
// afresh, replacing a value given to SetSpecialLevel.
void UserProgressModule::OnGameWon(WaterGame& game) {
    if (game.Mode == GameMode::MainLevel && saveData.curMainLevel < IUserProgress::kMaxMainLevel)
        saveData.curMainLevel += 1;
    MarkDirty();
    RecomputeSpecialLevel();
}

// With a start level of 10 and an interval of 5, main levels up to 15 give 1, and level 16 gives
// (16 - 10 - 1) / 5 + 1 = 2. The interval must not be 0.
void UserProgressModule::RecomputeSpecialLevel() {
    if (saveData.curMainLevel > specialStartLevel)
        saveData.curSpecialLevel =
            (saveData.curMainLevel - specialStartLevel - 1) / specialInterval + 1;
    else
        saveData.curSpecialLevel = 1;
}

int UserProgressHook::GetCurrentMainLevel() const {
    // SetMainLevel stores its argument unchecked, so the range is enforced here for the puzzle
    // model.
    return std::clamp(ModuleRegistry::userProgress().GetMainLevel(), 1,
                      IUserProgress::kMaxMainLevel);
}

}  // namespace game
