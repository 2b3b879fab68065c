/*
 * Connects the lower layers, which know only interfaces and callbacks, to the modules, pop-ups and
 * services of the meta game. RegisterGameHooks installs these connections at start, and
 * ShutDownGame takes them down and resets the static state, so that a new run in the same process
 * does not inherit it.
 */
#include "meta/game_hooks.h"

#include <memory>

#include "bundles/address_local.h"
#include "engine/engine.h"
#include "framework/app_pause_info.h"
#include "framework/base_module.h"
#include "framework/save_tool.h"
#include "meta/app_manager.h"
#include "meta/audio_manager.h"
#include "meta/color_module.h"
#include "meta/core_play_popups.h"
#include "meta/global_config.h"
#include "meta/hot_start_ad_splash.h"
#include "meta/module_registry.h"
#include "meta/notification_manager.h"
#include "meta/user_progress_module.h"
#include "meta/user_property_module.h"
#include "play/core_play_services.h"
#include "play/ctr_water_bottle.h"
#include "play/fly_coin.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game_module.h"
#include "services/analytics/mgr_analyse.h"
#include "ui/start_failure.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

// A win reaches the disk at once: the level moved on, the coins were credited and the
// won level's save is gone.
class FlushAfterWin final : public IStoredSettingsFlush {
public:
    void Flush() override {
        // The order matters: the level state goes into the save first, then the changed modules
        // add theirs, and only then is the store written out.
        ModuleRegistry::waterGame().SaveGame();
        BaseModule::SaveAllDirty();
        SaveTool::Save();
    }
};

class RootCanvasScale final : public IUiLogicScale {
public:
    float GetRootCanvasLogicScale() override { return UIManager::GetRootCanvasLogicScale(); }
};

// A page shown without its view has nothing to play on: the package is damaged.
void CheckPageShown() {
    // Runs as the callback of ShowPage. A missing page and a page without content are treated
    // alike and lead to the start failure screen.
    const PageCorePlay* page = CurrentCorePlayPage();
    if (page && page->Content())
        return;
    StartFailure::Show(engine::Engine::current().scene(), "the core-play page (bundle " +
                                                              AddressLocal::PageCorePlay.bundleId +
                                                              ") is missing or damaged");
}

// The level is shown on the core-play page: at once when it is the current page, else
// when the page opens.
void OpenOnPage(WaterGame& level, bool withOpenAnimation) {
    // withOpenAnimation only matters on this path; a page that is opened anew just receives the
    // level.
    if (PageCorePlay* page = CurrentCorePlayPage()) {
        page->StartGame(level, withOpenAnimation);
        return;
    }
    // The level is captured by reference, so it has to outlive the opening of the page.
    UIManager::ShowPage<PageCorePlay>([&level](PageCorePlay& page) { page.SetGame(level); },
                                      CheckPageShown);
}

}  // namespace

void RegisterGameHooks() {
    ModelHooks::SetUserProgress(std::make_unique<UserProgressHook>());
    ModelHooks::SetSettingsFlush(std::make_unique<FlushAfterWin>());
    ModelHooks::SetUiLogicScale(std::make_unique<RootCanvasScale>());
    CorePlayServices::SetUserProperties(std::make_unique<UserPropertiesService>());
    CorePlayServices::SetPopups(std::make_unique<CorePlayPopups>());
    ModuleRegistry::waterGame().SetPageOpener(OpenOnPage);
    ModuleRegistry::SetSystemNotifCheck(NotificationManager::CheckSystemNotifOn);
    // Copies the pairs in their given order, which keeps the parameters in the sequence the colour
    // module chose. The module itself thus needs no knowledge of the analytics service.
    ColorModule::SetAnalyticsSink([](const ColorModule::AnalyticsEvent& event) {
        AnalyseParams parameters;
        for (const auto& [key, value] : event.second)
            parameters.emplace_back(key, value);
        MgrAnalyse::LogEvent(event.first, parameters);
    });
}

void ShutDownGame() {
    AudioManager::Reset();
    // Removes the lambda that leads to MgrAnalyse before that service is reset below; palette
    // unlocks from here on send no event.
    ColorModule::SetAnalyticsSink(nullptr);
    ModuleRegistry::Reset();
    GlobalConfig::ResetInstance();
    MgrAnalyse::Reset();
    HotStartADSplash::Reset();
    AppManager::ResetStatics();
    AppPauseInfo::Reset();
    ModelHooks::Reset();
    WaterGamePlay::ResetStatics();
    CtrWaterBottle::ResetStatics();
    FlyCoinManager::Reset();
    WaterAniConst::ResetCache();
    CorePlayServices::Reset();
    // A static flag outlives the page objects, so it has to be set back by hand for a following
    // run.
    PageCorePlay::coldStartPending = true;
    StartFailure::Reset();
}

}  // namespace game
