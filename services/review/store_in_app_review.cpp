/*
 * Runs one review flow as a routine on its own object and reports the outcome through one of two
 * actions. InAppReview resets the state and starts Flow, which waits for the request, then for the
 * launch, and hands over to WaitForResume. Meanwhile OnPause, called by the engine's input, notes
 * when the app left and came back, and WaitForResume judges by those times. Every outcome goes
 * through Fail or Succeed into End, which tears the component down, so the next flow gets a new
 * instance.
 */
#include "services/review/store_in_app_review.h"

#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "framework/app_pause_info.h"
#include "framework/debug_tool.h"
#include "framework/internet_reachability.h"
#include "sdk/review/review_service.h"

namespace game {
namespace {

engine::Handle<StoreInAppReview>& InstanceHandle() {
    static engine::Handle<StoreInAppReview> handle;
    return handle;
}

std::chrono::milliseconds Between(DateTime from, DateTime to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

}  // namespace

StoreInAppReview& StoreInAppReview::Instance() {
    if (StoreInAppReview* review = InstanceHandle().get())
        return *review;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    // The flow has to outlive a change of scene.
    object.dont_destroy_on_load();
    StoreInAppReview& review = object.add_component<StoreInAppReview>();
    InstanceHandle() = review;
    return review;
}

bool StoreInAppReview::HasInstance() {
    return InstanceHandle().get() != nullptr;
}

void StoreInAppReview::ResetInstance() {
    if (StoreInAppReview* review = InstanceHandle().get())
        review->object().destroy();
    InstanceHandle().reset();
}

void StoreInAppReview::awake() {
    if (engine::Input::has_current()) {
        engine::Input& input = engine::Input::current();
        // The listener only hears of later changes, so the present state is read here.
        appPaused = input.paused();
        pauseListener = input.add_pause_listener([this](bool paused) { OnPause(paused); });
    }
}

void StoreInAppReview::on_destroy() {
    // An id of 0 means that awake found no input to listen to. The input may also be gone before
    // this component is.
    if (pauseListener && engine::Input::has_current())
        engine::Input::current().remove_listener(pauseListener);
    pauseListener = 0;
}

void StoreInAppReview::InAppReview(std::function<void()> success, std::function<void()> fail) {
    if (inProgress)
        DebugTool::LogWarning(DebugTag::Review, "InAppReview: a flow is running; it starts again");
    // A second call replaces the running flow: the old routine stops and its actions are
    // overwritten without being run.
    flow.stop();
    startTime = DateTimeTool::Now();
    inProgress = true;
    resumed = false;
    onSuccess = std::move(success);
    onFail = std::move(fail);
    flow = object().start_routine(Flow());
}

void StoreInAppReview::OnPause(bool paused) {
    appPaused = paused;
    if (!inProgress)
        return;
    if (paused) {
        pauseTime = DateTimeTool::Now();
    } else {
        // The flag is kept until the flow looks at it, so a return that comes before the launch
        // reports done still counts.
        resumed = true;
        resumeTime = DateTimeTool::Now();
    }
}

double StoreInAppReview::FrameSeconds() const {
    if (appPaused || !engine::Engine::has_current())
        return 0;
    return engine::Engine::current().time().delta_time();
}

engine::Routine StoreInAppReview::Flow() {
    if (InternetReachability().current() == engine::NetworkReachability::NotReachable) {
        Fail("no internet connection");
        co_return;
    }
    AppPauseInfo::hotQuitReason = HotQuitReason::Review;
    std::unique_ptr<sdk::review::ReviewManager> manager;
    try {
        manager = sdk::review::ReviewManager::Create();
    } catch (const std::exception& e) {
        Fail(std::string("creating the review manager failed: ") + e.what());
        co_return;
    }
    if (!manager) {
        Fail("no review manager");
        co_return;
    }

    const auto request = manager->RequestReviewFlow();
    double timer = 0;
    while (!request->IsDone()) {
        co_await engine::next_frame();
        // Time is added after the frame and the limit itself still passes: with frames of 0.5 s
        // the fourth reaches 2.0 and goes on, the fifth reaches 2.5 and fails.
        timer += FrameSeconds();
        if (timer > kStepSeconds) {
            Fail("the review request timed out");
            co_return;
        }
    }
    if (request->Error() != 0) {
        Fail("the review request failed: error " + std::to_string(request->Error()));
        co_return;
    }
    // A request can be done without an error and still carry no info, which the launch below
    // dereferences.
    if (!request->Result()) {
        Fail("the review request gave no review info");
        co_return;
    }

    const auto launch = manager->LaunchReviewFlow(*request->Result());
    timer = 0;
    while (!launch->IsDone()) {
        co_await engine::next_frame();
        timer += FrameSeconds();
        if (timer > kStepSeconds) {
            Fail("the review launch timed out");
            co_return;
        }
    }
    if (launch->Error() != 0) {
        Fail("the review launch failed: error " + std::to_string(launch->Error()));
        co_return;
    }

    // Measured from InAppReview, not from the launch: with a minimum of 8 ms, a flow that is
    // through after 5 ms fails here without waiting for a pause.
    if (Between(startTime, DateTimeTool::Now()) < std::chrono::milliseconds(kMinFlowMs)) {
        Fail("the review flow ended at once");
        co_return;
    }
    co_await WaitForResume(kStepSeconds);
}

engine::Routine StoreInAppReview::WaitForResume(double seconds) {
    for (;;) {
        // The time limit is tested before the resume, so a return first noticed on the pass that
        // uses up the time is a failure.
        seconds -= FrameSeconds();
        if (seconds <= 0)
            break;
        if (resumed) {
            // Away from 10.000 s to 10.500 s is 500 ms and succeeds; 300 ms fails against the
            // minimum of 420.
            if (Between(pauseTime, resumeTime) >= std::chrono::milliseconds(kMinPauseMs))
                Succeed();
            else
                Fail("the app was away too briefly for a review sheet");
            co_return;
        }
        co_await engine::next_frame();
    }
    Fail("the app was not paused after the review launch");
}

void StoreInAppReview::Fail(const std::string& why) {
    DebugTool::LogError(DebugTag::Review, "InAppReview: " + why);
    End(false);
}

void StoreInAppReview::Succeed() {
    End(true);
}

void StoreInAppReview::End(bool success) {
    // The chosen action moves to a local because the members belong to a component that is about
    // to be destroyed. The other action is dropped unrun.
    std::function<void()> action = success ? std::move(onSuccess) : std::move(onFail);
    onSuccess = nullptr;
    onFail = nullptr;
    inProgress = false;
    // The handle is let go before the action runs, so an action that asks for another review gets
    // a new instance and not this dying one.
    if (InstanceHandle().get() == this)
        InstanceHandle().reset();
    object().destroy();
    if (action)
        action();
}

}  // namespace game
