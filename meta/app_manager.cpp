/*
 * Drives the game from engine start to shutdown through one component. start() runs a routine that
 * sets up the engine and the services, then hands LaunchSequence and PreloadRoutine to the launch
 * screen as callbacks, so the screen decides when each runs. The two set separate flags:
 * initedData_ once the modules are in, initedAll_ once the first page is preloaded. update() and
 * the pause handling do nothing until the second flag is set. Values that must outlive a
 * component, such as the pause time and the update agents, sit in one static record reached
 * through S().
 */
#include "meta/app_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "bundles/address_local.h"
#include "bundles/qbundle_settings.h"
#include "bundles/remote_config.h"
#include "bundles/remote_manifest.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "framework/app_pause_info.h"
#include "framework/base_module.h"
#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/event_bus.h"
#include "framework/fps_calculator.h"
#include "framework/input_manager.h"
#include "framework/localization_manager.h"
#include "framework/mgr_adid.h"
#include "framework/network_time_sync.h"
#include "framework/save_tool.h"
#include "framework/time_manager.h"
#include "framework/ui_fade_manager.h"
#include "meta/audio_manager.h"
#include "meta/game_global_data_module.h"
#include "meta/global_config.h"
#include "meta/hot_start_ad_splash.h"
#include "meta/launch_screen.h"
#include "meta/logic_basic_info_provier.h"
#include "meta/module_registry.h"
#include "meta/user_property_module.h"
#include "meta/user_settings_module.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "services/analytics/mgr_analyse.h"
#include "services/analytics/sdk_loggers.h"
#include "services/native/native_utils.h"
#include "ui/post_blur_manager.h"
#include "ui/start_failure.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

// State behind the static methods. It stays when the component is destroyed, until ResetStatics
// clears it, and the handle does not own the component.
struct Statics {
    MulticastEvent<float> updateAgent;
    DateTime coolStart{};
    DateTime lastPause{};
    float lastEnterTime = 0;
    float worldScale = 0;
    AppManager::PermissionRequest permissionRequest;
    engine::Handle<AppManager> instance;
};

// Built on first use, so agents or a permission request can be registered before the component
// exists.
Statics& S() {
    static Statics statics;
    return statics;
}

float GameTime() {
    return static_cast<float>(engine::Engine::current().time().time());
}

double RealTime() {
    return engine::Engine::current().time().unscaled_time();
}

constexpr int kCrossDayFrames = 60;

}  // namespace

// --- Launch

void AppManager::AppLaunch() {
    DeviceParamUtil::SetProvider(std::make_shared<LogicBasicInfoProvier>());
    ModuleRegistry::gameGlobalData().Init();
}

// The root survives scene loads. Keeping a handle instead of a pointer lets Instance() return null
// once the component is gone.
AppManager& AppManager::Create() {
    engine::Object& root = engine::Engine::current().scene().create(kObjectName);
    root.dont_destroy_on_load();
    AppManager& manager = root.add_component<AppManager>();
    S().instance = engine::Handle<AppManager>(manager);
    return manager;
}

AppManager* AppManager::Instance() {
    return S().instance.get();
}

// Only forgets the component; the root object itself is not destroyed here.
void AppManager::ResetStatics() {
    Statics& s = S();
    s.updateAgent.Clear();
    s.coolStart = {};
    s.lastPause = {};
    s.lastEnterTime = 0;
    s.worldScale = 0;
    s.permissionRequest = nullptr;
    s.instance = {};
}

void AppManager::start() {
    object().start_routine(StartRoutine());
}

engine::Routine AppManager::StartRoutine() {
    S().coolStart = DateTimeTool::Now();
    // The day is taken at the start of the launch, so a launch that begins before midnight and
    // ends after it still raises CrossDay at the first check.
    lastDayDate_ = S().coolStart;
    S().lastEnterTime = GameTime();
    ConfigureEngine();
    BringUpServices();
    BeginLaunch();
    co_return;
}

void AppManager::ConfigureEngine() {
    engine::Engine& engine = engine::Engine::current();
    // Without an input system pauseListener_ stays 0, which on_destroy reads as nothing to remove.
    if (engine::Input::has_current()) {
        engine::Input& input = engine::Input::current();
        input.set_multi_touch_enabled(false);
        input.set_drag_threshold(static_cast<float>(DragThresholdForDpi(engine::screen().dpi())));
        pauseListener_ =
            input.add_pause_listener([this](bool paused) { OnApplicationPause(paused); });
    }
    if (engine::Object* root = engine.scene().find("RootCanvas")) {
        if (auto* canvas = root->get_component<engine::Canvas>(); canvas && canvas->camera())
            canvas->camera()->set_orthographic_size(10);
    }
    // A display paces the frames; an offscreen surface reports no rate and runs unpaced.
    if (engine::screen().refresh_rate().numerator > 0)
        engine.set_target_frame_rate(GetTargetFrameRate(engine::screen().refresh_rate()));
}

void AppManager::BringUpServices() {
    // The lower bound of 1 keeps a surface of height 0 from causing a division by zero. At a
    // height of 2000, 20 / height is 0.01.
    const float height = static_cast<float>(std::max(1, engine::screen().height()));
    MgrADID::RequestAdvertisingId();
    UIFadeManger::Init(20.0f / height);
    PostBlurManager::Init();
    LocalizationManager::Init();
    UIManager::Init(10);
    // Has to come after UIManager::Init, because the scale is read from the root canvas.
    SetWorldScale(20.0f / height * UIManager::GetRootCanvasLogicScale());
    InputManger::Reset();
    // The switches are passed as functions that ask the settings module at each use, so a changed
    // setting counts without another Init. They hold a reference, so the module must outlive them.
    UserSettingsModule& settings = ModuleRegistry::userSettings();
    AudioManager::Init([&settings] { return settings.IsSoundOn(); },
                       [&settings] { return settings.IsVibrateOn(); });
    BgMusicManager::SetMusicSwitch([&settings] { return settings.IsMusicOn(); });
    // The music follows its switch at once, not only when the playing clip ends.
    settings.AddMusicChanged(UserSettingsModule::Listener(
        [](bool on) { BgMusicManager::Instance().OnMusicChanged(on); }));
    VibratePlayer::SetNative(
        [](int first, int second) { NativeUtils::SetVibrator(first, second); });
}

void AppManager::BeginLaunch() {
    FPSCalculator::Init();
    // Set before the page lookup, so LaunchBegun() is also true when the launch stops at one of
    // the failures below.
    launchBegun_ = true;
    engine::RectTransform* page = UIManager::RootPage();
    if (!page) {
        DebugTool::LogError(DebugTag::UI, "BeginLaunch: no page layer");
        return;
    }
    engine::Object* splashBg = page->object().find("SplashBg");
    LaunchScreen* screen = LaunchScreen::Create(page->object());
    if (!screen) {
        StartFailure::Show(engine::Engine::current().scene(),
                           "the launch screen (bundle " + AddressLocal::LaunchScreen.bundleId +
                               ") is missing or damaged");
        return;
    }
    // LaunchFinished uses this handle to see that the screen's object is gone.
    launchScreen_ = engine::Handle<engine::Object>(screen->object());
    screen->Init(
        splashBg, [this] { return LaunchSequence(); }, [this] { return PreloadRoutine(); });
}

// --- The launch sequence

engine::Routine AppManager::LaunchSequence() {
    launchState_ = 0;
    NetworkTimeSync::Instance().Init();
    GlobalConfig::Instance().InitConfig(QBundleSettings::IsTestServer());
    RemoteManifest::ModuleInit([] { return true; });

    // States 1 and 2: the manifest, then the remote configuration. Each wait is bounded, so a
    // content system that never gets ready cannot hold the player at the launch screen; the
    // remote configuration is still started once the manifest is ready.
    const double manifestUntil = RealTime() + kManifestWaitSeconds;
    // A manifest that is ready at once skips state 1 altogether.
    while (!RemoteManifest::Inited()) {
        launchState_ = 1;
        if (RealTime() >= manifestUntil) {
            DebugTool::LogWarning(DebugTag::Module,
                                  "Launch: the remote manifest is not ready, going on without it");
            // Started as a separate routine on the root object, so it keeps waiting after this
            // sequence has moved on. The check after the loop then skips the configuration steps,
            // and the late routine makes the Init call instead.
            object().start_routine(InitRemoteConfigWhenManifestReady());
            break;
        }
        co_await engine::next_frame();
    }
    if (RemoteManifest::Inited()) {
        RemoteConfigManager::Init(false);
        co_await engine::next_frame();
        // This bound starts only now, so a slow manifest takes nothing from it: 2.9 s there and 3
        // s here add up to nearly 6 s.
        const double configUntil = RealTime() + kRemoteConfigWaitSeconds;
        while (!RemoteConfigManager::Inited()) {
            launchState_ = 2;
            if (RealTime() >= configUntil) {
                DebugTool::LogWarning(
                    DebugTag::Module,
                    "Launch: the remote configuration is not ready, going on without it");
                break;
            }
            co_await engine::next_frame();
        }
    }

    launchState_ = 3;
    MgrAnalyse::Init();
    AnalyticsSdkLogger::SetEnabled(true);
    SocialSdkLogger::SetEnabled(true);
    // The checks run from left to right, so the SDK level is asked for only on a first cold boot.
    // When one of them fails, state 4 is skipped and the launch goes from 3 to 5.
    if (ModuleRegistry::gameGlobalData().IsFirstColdBoot() && IsAndroid13OrNewer() &&
        S().permissionRequest)
        co_await PermissionWait();

    // The module step leads into state 5.
    launchState_ = 5;
    co_await ModuleRegistry::InitModules();
    co_await engine::next_frame();

    launchState_ = 6;
    // Set before the event, so a listener that asks Inited_Data() gets true.
    initedData_ = true;
    EventManager::GetInstance().Invoke(GEventType::OnGameInited);
    UserPropertyDot::LogEvent_UserProperty();
}

engine::Routine AppManager::InitRemoteConfigWhenManifestReady() {
    co_await engine::wait_until([] { return RemoteManifest::Inited(); });
    RemoteConfigManager::Init(false);
}

engine::Routine AppManager::PermissionWait() {
    launchState_ = 4;
    // Shared with the callback, because the answer may arrive after this routine has given up and
    // its locals are gone.
    auto end = std::make_shared<bool>(false);
    S().permissionRequest([end] { *end = true; });
    // Counts from 30 down to -1, which makes 31 frames at most. An answer given inside the request
    // call itself ends the wait without spending a frame.
    int budget = kPermissionFrameBudget;
    for (;;) {
        if (budget < 0 || *end)
            co_return;
        --budget;
        co_await engine::next_frame();
    }
}

engine::Routine AppManager::PreloadRoutine() {
    LateUpdateDriver::Instance().Init();
    co_await engine::next_frame();
    co_await UIManager::PreloadPage<PageCorePlay>();
    // Opens update() and the pause handling. Setting it after the preload keeps the agents, the
    // back key and the save on pause from running before the first page is loaded.
    initedAll_ = true;
}

// launchScreen_ is empty before the screen is made as well as after it is gone, so launchBegun_
// and the StartFailure check are needed to rule out a launch that has not begun or has failed.
bool AppManager::LaunchFinished() const {
    const PageCorePlay* page = CurrentCorePlayPage();
    return initedAll_ && launchBegun_ && !launchScreen_.get() && !StartFailure::Shown() &&
           !InputManger::IsBlocked() && page && page->Content() &&
           !page->Controller().CheckIsPlayOpenAni();
}

// --- Per frame

void AppManager::update() {
    if (!initedAll_)
        return;
    S().updateAgent.Invoke(static_cast<float>(engine::Engine::current().time().delta_time()));
    crossDayFrameCounter_ += 1;
    // The counter has to exceed 60, so the first check comes on frame 61. Subtracting 60 leaves 1,
    // and later checks follow every 60 frames.
    if (crossDayFrameCounter_ > kCrossDayFrames) {
        crossDayFrameCounter_ -= kCrossDayFrames;
        CheckCrossDay();
    }
    if (engine::Input::has_current() && engine::Input::current().back_pressed() &&
        !InputManger::IsBlocked())
        UIManager::Escape();
}

void AppManager::CheckCrossDay() {
    const DateTime now = DateTimeTool::Now();
    if (DateTimeTool::IsSameDay(now, lastDayDate_))
        return;
    // Stored before the event, so a check made from inside a listener already sees the new day and
    // does not raise the event again.
    lastDayDate_ = now;
    EventManager::GetInstance().Invoke(GEventType::CrossDay);
}

// --- Pause and resume

void AppManager::OnApplicationPause(bool paused) {
    // During the launch both directions are ignored: no event, no save and no recorded time.
    if (!initedAll_)
        return;
    if (paused) {
        S().lastPause = DateTimeTool::Now();
        OnAppExit();
        return;
    }
    S().lastEnterTime = GameTime();
    OnAppEnter();
}

// The listeners go first, so that whatever they put into the save data is covered by the save that
// follows.
void AppManager::OnAppExit() {
    EventManager::GetInstance().Invoke(GEventType::OnExitGame);
    SaveTool::Save();
}

void AppManager::OnAppEnter() {
    EventManager::GetInstance().Invoke(GEventType::OnEnterGame);
    // A set reason is used up by one return: it is cleared and this return skips the hot start,
    // while the next one is judged by the interval again.
    if (AppPauseInfo::hotQuitReason != HotQuitReason::None) {
        AppPauseInfo::hotQuitReason = HotQuitReason::None;
        return;
    }
    if (!HotStartADSplash::IsShowing && HotStartIntervalPassed())
        TryPlayHotStartInterstitial([this] { OnHotStartDone(); });
}

// The time away must exceed the configured seconds. With 30 configured, exactly 30 s away does not
// count and 31 s does.
bool AppManager::HotStartIntervalPassed() const {
    const auto away = DateTimeTool::Now() - S().lastPause;
    return away > std::chrono::seconds(GlobalConfig::Instance().HotStartInverval_Secs());
}

// endAction may be empty; otherwise it has already run when this returns.
void AppManager::TryPlayHotStartInterstitial(std::function<void()> endAction) {
    // No advert can be shown yet, so the hot start goes straight on.
    if (endAction)
        endAction();
}

void AppManager::TryPlayHotStartIAD_BackDoor() {
    TryPlayHotStartInterstitial([this] { OnHotStartDone(); });
}

// Without a current core play page there is nothing to continue, and the call has no effect.
void AppManager::OnHotStartDone() {
    if (PageCorePlay* page = CurrentCorePlayPage())
        page->TryEnterHomeQueue();
}

// The pause listener captures this, so it must be removed before the component goes away. At
// shutdown the input system may already be gone, hence the has_current() check.
void AppManager::on_destroy() {
    if (pauseListener_ && engine::Input::has_current())
        engine::Input::current().remove_listener(pauseListener_);
    pauseListener_ = 0;
}

// --- Statics and tables

void AppManager::AddUpdateAgent(const Delegate<float>& agent) {
    S().updateAgent.Add(agent);
}

void AppManager::RemoveUpdateAgent(const Delegate<float>& agent) {
    S().updateAgent.Remove(agent);
}

DateTime AppManager::GameCoolStartDateTime() {
    return S().coolStart;
}

void AppManager::SetGameCoolStartDateTime(DateTime value) {
    S().coolStart = value;
}

DateTime AppManager::LastPasueDateTime() {
    return S().lastPause;
}

float AppManager::LastEnterTime() {
    return S().lastEnterTime;
}

float AppManager::WorldScale() {
    return S().worldScale;
}

void AppManager::SetWorldScale(float value) {
    S().worldScale = value;
}

// Read once in state 3 of the launch, so it has to be set before then; an empty function means no
// request.
void AppManager::SetPermissionRequest(PermissionRequest request) {
    S().permissionRequest = std::move(request);
}

// The fraction is cut off: 400 dpi gives 16.67 and so 16, while 480 gives 20. A screen that
// reports 0 dpi gets 10.
int AppManager::DragThresholdForDpi(float dpi) {
    if (dpi <= 240)
        return 10;
    if (dpi >= 720)
        return 30;
    return static_cast<int>(dpi / 240 * 10);
}

int AppManager::GetTargetFrameRate(engine::RefreshRate rate) {
    return engine::target_frame_rate_for(rate);
}

bool AppManager::IsAndroid13OrNewer() {
    // A query that throws counts as new enough, so the launch makes the permission request instead
    // of leaving it out.
    try {
        return NativeUtils::IsSdkLevelAbove12();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::Android, std::string("Is13OrNewer:") + e.what());
        return true;
    }
}

}  // namespace game
