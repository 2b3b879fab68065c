#include "puzzle/water_game_module.h"

#include <exception>

#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"
#include "puzzle/level_config.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/water_special_level_save_module.h"

namespace game {

WaterGameModule::~WaterGameModule() {
    if (exitHandler_)
        EventManager::GetInstance().RemoveListener(GEventType::OnExitGame, exitHandler_);
}

void WaterGameModule::Init() {
    BaseModule::Init();
    game_ = std::make_unique<WaterGame>();
    saveKey_.clear();
    if (!exitHandler_) {
        exitHandler_ = EventAction([this] { SaveGame(); });
        EventManager::GetInstance().AddListener(GEventType::OnExitGame, exitHandler_);
    }
}

void WaterGameModule::SetSaveKey(std::string key) {
    if (key == saveKey_)
        return;
    SaveGame();
    saveKey_ = std::move(key);
}

void WaterGameModule::SaveGame() {
    if (saveKey_.empty() || !game_)
        return;
    if (game_->IsWin) {
        SaveTool::DeleteKey(saveKey_);
        return;
    }
    const std::string text = game_->ToSaveJson();
    if (!text.empty())  // a game without a level would overwrite a good save with nothing
        SaveTool::SetString(saveKey_, text);
}

bool WaterGameModule::TryLoadSave(std::string_view key, WaterGameSave& save) {
    if (!SaveTool::HasKey(key))
        return false;
    if (!SaveTool::HasText(key)) {
        // Read as text it is empty, and the next save would replace it unseen.
        KeepAside(SaveTool::GetAsText(key), "it is stored as a number");
        return false;
    }
    const std::string text = SaveTool::GetString(key);
    if (text.empty())
        return false;
    try {
        // The record reader forgives damaged fields, not a text that is no record at all.
        if (auto json = engine::parse_json(text); json && !json->is_object()) {
            KeepAside(text, "it holds no record");
            return false;
        }
        if (auto record = JsonUtil::FromJson<WaterGameSave>(text)) {
            save = std::move(*record);
            return true;
        }
        KeepAside(text, "it holds no record");
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::GamePlay, std::string("TryLoadSave:") + e.what());
        KeepAside(text, "it does not parse");
    }
    return false;
}

void WaterGameModule::KeepAside(const std::string& text, std::string_view why) {
    // The text stays for a later look; the next save replaces the key itself.
    DebugTool::LogErrorFormat(DebugTag::GamePlay, "Game save kept aside: {0}", why);
    SaveTool::SetString(kUnreadableKey, text);
}

void WaterGameModule::StartFresh(GameStartEntrance entrance, int level,
                                 const std::string& startType) {
    GamePlayMode mode = GamePlayMode::Normal;
    WaterLevelData record = WaterLevelsConfigManager::GetMainLevel(level, mode);
    game_->SetupMainLevel(entrance, mode, level, startType);
    if (!game_->SetupLevel(record, level != 1)) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Level {0} does not build, built-in level",
                                  level);
        game_->SetupMainLevel(entrance, GamePlayMode::Normal, level, startType);
        WaterLevelData builtIn = WaterLevelsConfigManager::BuiltInLevel(level);
        builtIn.level_index = level;
        game_->SetupLevel(builtIn, level != 1);
    }
}

void WaterGameModule::StartMainLevel(GameStartEntrance entrance, std::string startType) {
    if (!game_)
        Init();
    const int level = ModelHooks::UserProgress().GetCurrentMainLevel();
    if (level == 1)
        PuzzleModules::SpecialLevelSave().ResetPlayCounts();
    SetSaveKey(std::string(kSaveKey));
    WaterLevelsConfigManager::PrepareLevels(level, 10);
    StartFresh(entrance, level, startType);
    OpenGamePage(true, true);
}

void WaterGameModule::StartLevelFromSave(GameStartEntrance entrance, bool withOpenAnimation) {
    if (!game_)
        Init();
    const int level = ModelHooks::UserProgress().GetCurrentMainLevel();
    SetSaveKey(std::string(kSaveKey));
    bool notify = true;
    WaterGameSave save;
    if (!TryLoadSave(saveKey_, save)) {
        StartFresh(entrance, level, "main_enter");
        OpenGamePage(notify, withOpenAnimation);
        return;
    }
    if (level == 1 && save.mode == GameMode::MainLevel)
        PuzzleModules::SpecialLevelSave().ResetPlayCounts();
    const int savedLevel = save.extraInfo.main_level;
    if (save.mode == GameMode::MainLevel && savedLevel >= 1 && savedLevel < level) {
        // Saved before a win whose deletion of the key never reached the disk.
        DebugTool::LogWarningFormat(DebugTag::GamePlay,
                                    "Game save of level {0} dropped, current level {1}", savedLevel,
                                    level);
        StartFresh(entrance, level, "main_enter");
    } else if (save.mode == GameMode::MainLevel && savedLevel != level) {
        // No win explains a save ahead of the progress: the progress itself may be what broke.
        KeepAside(SaveTool::GetString(saveKey_),
                  savedLevel >= 1 ? "its level " + std::to_string(savedLevel) +
                                        " is ahead of the current level " + std::to_string(level)
                                  : std::string("it names no level"));
        StartFresh(entrance, level, "main_enter");
    } else if (std::string problem = WaterGame::SaveMismatch(save); !problem.empty()) {
        KeepAside(SaveTool::GetString(saveKey_), problem);
        StartFresh(entrance, level, "main_enter");
    } else {
        game_->LoadFromSave(save);
        if (game_->IsWin) {
            // Only unfinished games are stored; a won board would leave nothing to play.
            KeepAside(SaveTool::GetString(saveKey_), "its board is already won");
            StartFresh(entrance, level, "main_enter");
        } else {
            // The save holds its own level record, so it resumes even while the level's data
            // (sequence, library, key) cannot be read; a fresh start would overwrite it.
            game_->SetupMainLevel(entrance, save.gamePlayMode, level, game_->Stats.start_type);
            notify = false;
        }
    }
    int targetIndex = 0;
    if (CheckSpecialLayout(*game_, targetIndex))
        game_->SwapWithImmovable(targetIndex);
    OpenGamePage(notify, withOpenAnimation);
}

void WaterGameModule::OpenGamePage(bool notify, bool withOpenAnimation) {
    if (!game_)
        return;
    if (notify) {
        // A listener may add another; that one hears the next start.
        const auto listeners = startListeners_;
        for (const auto& listener : listeners)
            listener(*game_);
    }
    if (pageOpener_)
        pageOpener_(*game_, withOpenAnimation);
}

void WaterGameModule::AddGameStartListener(GameStartListener listener) {
    if (listener)
        startListeners_.push_back(std::move(listener));
}

bool WaterGameModule::CheckSpecialLayout(const WaterGame& game, int& targetIndex) const {
    targetIndex = 0;
    if (!game.IsSpecialLayoutMode())
        return false;
    std::optional<int> index;
    if (targetIndex_) {
        index = targetIndex_(game.PlayMode);
    } else if (const SpecialModeConfig* config =
                   GamePlayConst::GetSpecialModeConfig(game.PlayMode)) {
        index = config->TargetIndex;
    }
    // Without its layout (unreadable data) the special bottle's place is unknown: the board
    // keeps the places it has rather than a guessed one.
    if (!index)
        return false;
    targetIndex = *index;
    const bool inside = targetIndex >= 0 && targetIndex < static_cast<int>(game.Bottles.size());
    return !(inside && game.Bottles[targetIndex].isLimitMoveable);
}

}  // namespace game
