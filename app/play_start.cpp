#include "app/play_start.h"

#include <charconv>
#include <memory>
#include <string>

#include "bundles/address_local.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "framework/debug_tool.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "meta/audio_manager.h"
#include "meta/module_registry.h"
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

constexpr int kMaxMainLevel = game::IUserProgress::kMaxMainLevel;

class StoredMainLevel final : public game::IUserProgress {
public:
    int GetCurrentMainLevel() const override {
        if (!game::SaveTool::HasKey(kMainLevelKey))
            return 1;
        const std::string text = game::SaveTool::GetString(kMainLevelKey);
        int level = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
        if (game::SaveTool::HasText(kMainLevelKey) && ec == std::errc() &&
            ptr == text.data() + text.size() && level >= 1 && level <= kMaxMainLevel)
            return level;
        // Mended once, so the level reads the same everywhere from now on.
        game::DebugTool::LogErrorFormat(
            game::DebugTag::Level, "Stored main level {0}{1} is no level, level 1",
            game::SaveTool::GetAsText(kMainLevelKey),
            game::SaveTool::HasText(kMainLevelKey) ? "" : " (a number)");
        game::SaveTool::SetString(kMainLevelKey, "1");
        return 1;
    }
};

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
    int win = 0;
    engine::ListenerId pause = 0;
};

PlayListeners& Listeners() {
    static PlayListeners listeners;
    return listeners;
}

void SaveRunningGame() {
    game::ModuleRegistry::waterGame().SaveGame();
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

// Until the progress module lands, a won main level moves the stored level on; it runs
// inside the winning pour, before the win pop-up asks for the next level.
void AdvanceOnWin(game::WaterGame& won) {
    if (won.Mode != game::GameMode::MainLevel)
        return;
    // The last level is played again rather than counting past the bound.
    const int level = won.ExtraInfo.main_level;
    const int next = level < kMaxMainLevel ? level + 1 : kMaxMainLevel;
    game::SaveTool::SetString(kMainLevelKey, std::to_string(next));
}

}  // namespace

void StartPlay() {
    ResetPlayState();
    game::StartFailure::Reset();
    game::ModelHooks::SetUserProgress(std::make_unique<StoredMainLevel>());
    game::ModelHooks::SetSettingsFlush(std::make_unique<FlushAfterWin>());
    // The colour module registers the water colours as it comes up.
    game::ModuleRegistry::InitModules();
    StartAudio();
    game::RegisterCorePlayPageComponents();
    PlayListeners& listeners = Listeners();
    listeners.win = game::WaterGame::AddGameWinListener(AdvanceOnWin);
    if (engine::Input::has_current()) {
        // One finger at a time: a second finger is ignored while one is down.
        engine::Input::current().set_multi_touch_enabled(false);
        listeners.pause = engine::Input::current().add_pause_listener([](bool paused) {
            if (paused)
                SaveRunningGame();
        });
    }
    game::ModuleRegistry::waterGame().SetPageOpener(OpenOnPage);
    game::ModuleRegistry::waterGame().StartLevelFromSave(game::GameStartEntrance::ColdStart, true);
}

void StopPlay() {
    PlayListeners& listeners = Listeners();
    if (listeners.pause && engine::Input::has_current())
        engine::Input::current().remove_listener(listeners.pause);
    game::WaterGame::RemoveGameWinListener(listeners.win);
    listeners = {};
    SaveRunningGame();
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    game::AudioManager::Reset();
    game::ModuleRegistry::Reset();
    game::ModelHooks::Reset();
    ResetPlayState();
}

}  // namespace app
