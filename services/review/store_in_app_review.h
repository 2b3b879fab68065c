#pragma once
// The app store's in-app review flow: request a review flow, launch it, then judge from the
// app's own pause whether the store showed its sheet. A pause of at least 420 ms that has
// ended within 2 s after the launch counts as shown. Each store operation and the wait
// after it have 2 s (of frames the app runs: a paused app runs none). Success or failure
// runs once, and the component's persistent object is destroyed with the flow.

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/input.h"
#include "engine/routine.h"
#include "framework/date_time_tool.h"

namespace game {

class StoreInAppReview : public engine::Component {
public:
    static constexpr const char* kObjectName = "StoreInAppReview";
    static constexpr int kMinPauseMs = 420;
    static constexpr double kStepSeconds = 2;
    // A launch that returned sooner after the request than this never left the app.
    static constexpr int kMinFlowMs = 8;

    // The one instance, made on a new persistent object when there is none.
    static StoreInAppReview& Instance();
    static bool HasInstance();
    // Destroys the instance without running its actions (tests).
    static void ResetInstance();

    // Starts a flow; either action may be null.
    void InAppReview(std::function<void()> onSuccess, std::function<void()> onFail);
    // The engine's pause (true) and resume (false).
    void OnPause(bool paused);

    bool InProgress() const { return inProgress; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void awake() override;
    void on_destroy() override;

private:
    engine::Routine Flow();
    engine::Routine WaitForResume(double seconds);
    // The frame's time, none while the app is in the background.
    double FrameSeconds() const;
    void Fail(const std::string& why);
    void Succeed();
    void End(bool success);

    std::function<void()> onSuccess;
    std::function<void()> onFail;
    bool inProgress = false;
    bool resumed = false;
    bool appPaused = false;
    DateTime pauseTime = DateTimeTool::Now();
    DateTime resumeTime{};
    DateTime startTime{};
    engine::ListenerId pauseListener = 0;
    engine::RoutineHandle flow;
};

}  // namespace game
