#pragma once
// The application root: one component on the scene's root object. It configures the
// engine, brings the game's services up, shows the launch screen, runs the launch
// sequence (server connections, remote content, every save-backed module) and opens the
// first level. Afterwards it runs the per-frame agents, the daily roll-over check and the
// back key, and handles pause and resume with the hot-start interstitial.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/screen.h"
#include "framework/date_time_tool.h"
#include "framework/delegate.h"

namespace game {

class AppManager : public engine::Component {
public:
    static constexpr const char* kObjectName = "AppManager";

    // The launch sequence's waits that the game gives a bound: the remote manifest and the
    // remote configuration each get this long before play goes on without them (they keep
    // working in the background).
    static constexpr double kManifestWaitSeconds = 3.0;
    static constexpr double kRemoteConfigWaitSeconds = 3.0;
    // Frames the notification-permission answer is waited for (the wait ends after one more).
    static constexpr int kPermissionFrameBudget = 30;

    // Runs once when the application loads, before the root component starts.
    static void AppLaunch();
    // The root object with its component, under the current engine's scene.
    static AppManager& Create();
    static AppManager* Instance();
    // Drops the statics of a run (tests, and the game's shutdown).
    static void ResetStatics();

    static void AddUpdateAgent(const Delegate<float>& agent);
    static void RemoveUpdateAgent(const Delegate<float>& agent);

    static DateTime GameCoolStartDateTime();
    static void SetGameCoolStartDateTime(DateTime value);
    static DateTime LastPasueDateTime();
    static float LastEnterTime();
    static float WorldScale();
    static void SetWorldScale(float value);
    bool Inited_Data() const { return initedData_; }
    bool Inited_All() const { return initedAll_; }
    // The launch screen is up (or its failure shown).
    bool LaunchBegun() const { return launchBegun_; }
    // The launch screen has faded out and the first level takes input (its opening played).
    bool LaunchFinished() const;

    // 10 at 240 dpi or less, 30 at 720 or more, dpi / 240 x 10 between.
    static int DragThresholdForDpi(float dpi);
    // The screen's refresh rate in whole frames, but 120 whenever that is 120 or less.
    static int GetTargetFrameRate(engine::RefreshRate rate);
    static bool IsAndroid13OrNewer();

    // The launch sequence's states in order, then the preload; each a routine.
    engine::Routine LaunchSequence();
    engine::Routine PreloadRoutine();
    // Every 60 frames: a new local day raises CrossDay.
    void CheckCrossDay();
    // The app goes to the background (true) or returns (false).
    void OnApplicationPause(bool paused);

    void TryPlayHotStartInterstitial(std::function<void()> endAction);
    void TryPlayHotStartIAD_BackDoor();
    void OnHotStartDone();

    // The notification-permission request of the first cold start; done runs once the
    // player answered. None set: no request.
    using PermissionRequest = std::function<void(std::function<void()> done)>;
    static void SetPermissionRequest(PermissionRequest request);

    // Which state of the launch sequence runs (tests watch the order).
    int LaunchState() const { return launchState_; }

    AppManager() = default;
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void start() override;
    void update() override;
    void on_destroy() override;

private:
    engine::Routine StartRoutine();
    void ConfigureEngine();
    void BringUpServices();
    void BeginLaunch();
    engine::Routine PermissionWait();
    engine::Routine InitRemoteConfigWhenManifestReady();
    bool HotStartIntervalPassed() const;
    void OnAppExit();
    void OnAppEnter();

    bool initedData_ = false;
    bool initedAll_ = false;
    float crossDayFrameCounter_ = 0;
    DateTime lastDayDate_{};
    int launchState_ = -1;
    bool launchBegun_ = false;
    engine::Handle<engine::Object> launchScreen_;
    std::uint64_t pauseListener_ = 0;
};

}  // namespace game
