#include "app/play_start.h"

#include <memory>
#include <string>

#include "bundles/address_local.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "meta/audio_manager.h"
#include "meta/game_global_data_module.h"
#include "meta/module_registry.h"
#include "meta/user_progress_module.h"
#include "meta/user_property_module.h"
#include "play/bottle_look.h"
#include "play/core_play_services.h"
#include "play/ctr_water_bottle.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game_module.h"
#include "ui/start_failure.h"
#include "ui/ui_manager.h"

namespace app {
namespace {

// Until the player's settings can switch them, sound, music and vibration are on.
bool SwitchOn() {
    return true;
}

void StartAudio() {
    game::AudioManager::Init(SwitchOn, SwitchOn);
    // The play page starts the music a moment after it is first shown.
    game::BgMusicManager::SetMusicSwitch(SwitchOn);
}

void ResetPlayState() {
    game::WaterGamePlay::ResetStatics();
    game::CtrWaterBottle::ResetStatics();
    game::WaterAniConst::ResetCache();
    game::CorePlayServices::Reset();
    game::PageCorePlay::coldStartPending = true;
}

struct PlayListeners {
    engine::ListenerId pause = 0;
};

PlayListeners& Listeners() {
    static PlayListeners listeners;
    return listeners;
}

void SaveRunningGame() {
    game::ModuleRegistry::waterGame().SaveGame();
    game::BaseModule::SaveAllDirty();
    game::SaveTool::Save();
}

// A win reaches the disk at once: the level moved on and the won level's save gone.
class FlushAfterWin final : public game::IStoredSettingsFlush {
public:
    void Flush() override { SaveRunningGame(); }
};

// A page shown without its view has nothing to play on: the package is damaged.
void CheckPageShown() {
    const game::PageCorePlay* page = game::CurrentCorePlayPage();
    if (page && page->Content())
        return;
    game::StartFailure::Show(engine::Engine::current().scene(),
                             "the core-play page (bundle " +
                                 game::AddressLocal::PageCorePlay.bundleId +
                                 ") is missing or damaged");
}

// The level is shown on the core-play page: at once when it is the current page, else
// when the page opens.
void OpenOnPage(game::WaterGame& level, bool withOpenAnimation) {
    if (game::PageCorePlay* page = game::CurrentCorePlayPage()) {
        page->StartGame(level, withOpenAnimation);
        return;
    }
    game::UIManager::ShowPage<game::PageCorePlay>(
        [&level](game::PageCorePlay& page) { page.SetGame(level); }, CheckPageShown);
}

}  // namespace

void StartPlay() {
    ResetPlayState();
    game::StartFailure::Reset();
    game::ModelHooks::SetUserProgress(std::make_unique<game::UserProgressHook>());
    game::ModelHooks::SetSettingsFlush(std::make_unique<FlushAfterWin>());
    game::ModuleRegistry::gameGlobalData().Init();
    // Starting the routine sets every module up at once; the colour module registers the
    // water colours as it comes up.
    game::BaseModule::StartRoutine(game::ModuleRegistry::InitModules());
    game::CorePlayServices::SetUserProperties(std::make_unique<game::UserPropertiesService>());
    StartAudio();
    game::RegisterCorePlayPageComponents();
    PlayListeners& listeners = Listeners();
    if (engine::Input::has_current())
        listeners.pause = engine::Input::current().add_pause_listener([](bool paused) {
            if (paused)
                SaveRunningGame();
        });
    game::ModuleRegistry::waterGame().SetPageOpener(OpenOnPage);
    game::ModuleRegistry::waterGame().StartLevelFromSave(game::GameStartEntrance::ColdStart, true);
}

void StopPlay() {
    PlayListeners& listeners = Listeners();
    if (listeners.pause && engine::Input::has_current())
        engine::Input::current().remove_listener(listeners.pause);
    listeners = {};
    SaveRunningGame();
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    game::AudioManager::Reset();
    game::ModuleRegistry::Reset();
    game::ModelHooks::Reset();
    ResetPlayState();
}

}  // namespace app
