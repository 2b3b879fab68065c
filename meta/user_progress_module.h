#pragma once
// The player's progress: the main level to play next and the special level that is open.
// A main-level win moves the level on (the last level is played again rather than
// counting past IUserProgress::kMaxMainLevel); the special index follows the main level.

#include "engine/json.h"
#include "framework/base_module.h"
#include "puzzle/model_hooks.h"

namespace game {

class WaterGame;

struct UserProgressSaveData {
    int curMainLevel = 0;
    int curSpecialLevel = 0;
};

void to_json(engine::Json& j, const UserProgressSaveData& r);
void from_json(const engine::Json& j, UserProgressSaveData& r);

class UserProgressModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "UserProgressModule";

    UserProgressModule(int specialStartLevel, int specialInterval)
        : specialStartLevel(specialStartLevel), specialInterval(specialInterval) {}
    ~UserProgressModule() override;

    void Init() override;
    void Save() override;

    int GetMainLevel() const { return saveData.curMainLevel; }
    void SetMainLevel(int level);
    int GetSpecialLevel() const { return saveData.curSpecialLevel; }
    // Not marked dirty: the index is worked out again from the main level.
    void SetSpecialLevel(int level) { saveData.curSpecialLevel = level; }

    void OnGameWon(WaterGame& game);
    void RecomputeSpecialLevel();

    const int specialStartLevel;
    const int specialInterval;

private:
    UserProgressSaveData saveData;
    int winListener = 0;
};

// The progress the puzzle model asks for, answered by the registry's progress module;
// the app root registers it with ModelHooks::SetUserProgress.
class UserProgressHook final : public IUserProgress {
public:
    int GetCurrentMainLevel() const override;
};

}  // namespace game
