#include "app/play_start.h"

#include <charconv>
#include <memory>
#include <string>

#include "engine/scene.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "meta/audio_manager.h"
#include "meta/module_registry.h"
#include "play/bottle_look.h"
#include "play/ctr_water_bottle.h"
#include "play/play_board_page.h"
#include "play/water_game_play.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game_module.h"

namespace app {
namespace {

class StoredMainLevel final : public game::IUserProgress {
public:
    int GetCurrentMainLevel() const override {
        const std::string text = game::SaveTool::GetString(kMainLevelKey, "1");
        int level = 1;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
        return ec == std::errc() && ptr == text.data() + text.size() && level >= 1 ? level : 1;
    }
};

// Until the player's settings can switch them, sound, music and vibration are on.
bool SwitchOn() {
    return true;
}

void StartAudio() {
    game::AudioManager::Init(SwitchOn, SwitchOn);
    game::BgMusicManager::SetMusicSwitch(SwitchOn);
    game::BgMusicManager::Instance().TryPlayBgMusic();
}

void ResetPlayState() {
    game::WaterGamePlay::ResetStatics();
    game::CtrWaterBottle::ResetStatics();
    game::WaterAniConst::ResetCache();
}

}  // namespace

void StartPlay(engine::Scene& scene) {
    ResetPlayState();
    game::ModelHooks::SetUserProgress(std::make_unique<StoredMainLevel>());
    // The colour module registers the water colours as it comes up.
    game::ModuleRegistry::InitModules();
    StartAudio();
    game::PlayBoardPage& page = game::PlayBoardPage::Open(scene);
    page.OnLevelWon = [](game::WaterGame& won) {
        if (won.Mode != game::GameMode::MainLevel)
            return;
        const int next = won.ExtraInfo.main_level + 1;
        game::SaveTool::SetString(kMainLevelKey, std::to_string(next));
    };
    game::ModuleRegistry::waterGame().StartLevelFromSave(game::GameStartEntrance::ColdStart, true);
}

void StopPlay() {
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    game::AudioManager::Reset();
    game::ModuleRegistry::Reset();
    game::ModelHooks::Reset();
    ResetPlayState();
}

}  // namespace app
