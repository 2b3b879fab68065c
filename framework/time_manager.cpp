/*
 * Runs one-shot callbacks from pooled records on a manager component that is made on demand and
 * ticked by its per-frame update. A delay call takes an idle record, fills it and parks it in a
 * pending list; Tick moves pending records to the active lists, counts them, runs the due ones and
 * returns their records to the idle lists. Real-time delays and condition waits use no records:
 * they run as routines on the manager's scene object. The idle lists are static and outlive a
 * manager, while pending and active timers belong to one. A second component ticks the action
 * queues in the late update.
 */
#include "framework/time_manager.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/action_queue.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

// Idle records waiting for reuse. The reserve sets capacity alone: the lists start empty,
// GetInstance puts the first records in, and they may grow past 20 when more timers retire.
struct FreeLists {
    std::vector<std::unique_ptr<SecondTimer>> seconds;
    std::vector<std::unique_ptr<FrameTimer>> frames;
    FreeLists() {
        seconds.reserve(20);
        frames.reserve(20);
    }
};

FreeLists& free_lists() {
    static FreeLists lists;
    return lists;
}

// A handle instead of a plain pointer, because the manager can go away with its scene; get() then
// gives null and GetInstance builds a new one.
engine::Handle<TimeManager>& manager_slot() {
    static engine::Handle<TimeManager> handle;
    return handle;
}

engine::Handle<LateUpdateDriver>& driver_slot() {
    static engine::Handle<LateUpdateDriver> handle;
    return handle;
}

// A reused record still carries the Elapsed and limit of its last use, so the caller must set
// every field. An empty list is no error: a new record is made and joins the pool when it retires.
template <typename T>
std::unique_ptr<T> TakeRecord(std::vector<std::unique_ptr<T>>& idle) {
    if (idle.empty())
        return std::make_unique<T>();
    auto record = std::move(idle.back());
    idle.pop_back();
    return record;
}

// The callback is taken out before it runs, so a throwing one never runs twice.
void RunCallback(std::function<void()>& slot) {
    std::function<void()> callback = std::move(slot);
    // A moved-from std::function has an unspecified state, so it is cleared by hand; idle records
    // must hold no callback, or its captures would live on in the pool.
    slot = nullptr;
    // A timer with an empty callback is still counted and retired; calling an empty std::function
    // would throw.
    if (!callback)
        return;
    // Exceptions must end here. One that escaped would leave the tick loop before Retire, and the
    // records already fired would stay in the active list.
    try {
        callback();
    } catch (const std::exception& e) {
        engine::log(engine::LogKind::Exception, DebugTool::GetTagPrefix(DebugTag::Timer) +
                                                    "delayed callback threw: " + e.what());
    } catch (...) {
        engine::log(engine::LogKind::Exception,
                    DebugTool::GetTagPrefix(DebugTag::Timer) + "delayed callback threw");
    }
}

// Moves the fired records back to the idle list. The active order does not matter
// (records due together run in no set order), so each removal swaps in the last one;
// going from the highest index down keeps the lower indices valid.
template <typename T>
void Retire(std::vector<std::unique_ptr<T>>& active, const std::vector<size_t>& done,
            std::vector<std::unique_ptr<T>>& idle) {
    // Needs `done` in ascending order, as the tick loops fill it. With active A B C D and done 1,
    // 3: index 3 drops D, then index 1 drops B and C takes its place, leaving A C.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        idle.push_back(std::move(active[*it]));
        active[*it] = std::move(active.back());
        active.pop_back();
    }
}

// The arguments are taken by value because the routine outlives the call that created it.
engine::Routine RealSecondsRoutine(float seconds, std::function<void()> callback) {
    co_await engine::wait_real_seconds(seconds);
    if (callback)
        callback();
}

engine::Routine WaitUntilRoutine(float maxSeconds, std::function<bool()> check,
                                 std::function<void()> callback) {
    // The check is tested before the first wait, and again after each frame. The callback runs on
    // success and on timeout alike and is not told which. With a limit of 1 and frames of 0.4 s
    // the timer reads 0.4, 0.8, 1.2, so the wait times out after the third frame.
    float timer = 0;
    while (timer < maxSeconds && !(check && check())) {
        co_await engine::next_frame();
        timer += static_cast<float>(engine::Engine::current().time().delta_time());
    }
    if (callback)
        callback();
}

}  // namespace

TimeManager& TimeManager::GetInstance() {
    auto& slot = manager_slot();
    if (TimeManager* live = slot.get())
        return *live;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    TimeManager& manager = object.add_component<TimeManager>();
    auto& idle = free_lists();
    // Done for each new manager, on top of what the shared lists already hold.
    for (int i = 0; i < 10; ++i)
        idle.seconds.push_back(std::make_unique<SecondTimer>());
    for (int i = 0; i < 4; ++i)
        idle.frames.push_back(std::make_unique<FrameTimer>());
    slot = engine::Handle<TimeManager>(manager);
    return manager;
}

void TimeManager::DelaySeconds(float seconds, std::function<void()> callback) {
    // The manager comes first: making it fills the idle list that TakeRecord draws from on the
    // next line.
    TimeManager& manager = GetInstance();
    auto record = TakeRecord(free_lists().seconds);
    record->Callback = std::move(callback);
    record->Elapsed = 0;
    record->Duration = seconds;
    manager.PendingSeconds.push_back(std::move(record));
}

void TimeManager::DelayFrames(int frames, std::function<void()> callback) {
    TimeManager& manager = GetInstance();
    auto record = TakeRecord(free_lists().frames);
    record->Callback = std::move(callback);
    record->Elapsed = 0;
    // A target of 3 fires on the third tick that counts the record. Elapsed goes up before the
    // comparison, so 0 or a negative number fires on the first.
    record->Target = frames;
    manager.PendingFrames.push_back(std::move(record));
}

// Runs as a routine, so it takes no pooled record and does not show in ScheduledCount.
void TimeManager::DelayRealSeconds(float seconds, std::function<void()> callback) {
    StartRoutine(RealSecondsRoutine(seconds, std::move(callback)));
}

void TimeManager::WaitUntil(float maxSeconds, std::function<bool()> check,
                            std::function<void()> callback) {
    if (!check) {
        // Without a check only the time limit can end the wait.
        DebugTool::LogError(DebugTag::Timer, "WaitUntil without a check");
    }
    StartRoutine(WaitUntilRoutine(maxSeconds, std::move(check), std::move(callback)));
}

engine::RoutineHandle TimeManager::StartRoutine(engine::Routine routine) {
    return GetInstance().object().start_routine(std::move(routine));
}

void TimeManager::StopRoutine(const engine::RoutineHandle& handle) {
    handle.stop();
}

int TimeManager::FreeSecondTimerCount() {
    return static_cast<int>(free_lists().seconds.size());
}

int TimeManager::FreeFrameTimerCount() {
    return static_cast<int>(free_lists().frames.size());
}

// Routines are not included. A record that fired in the running tick still counts until Retire
// takes it out at the end of its loop.
int TimeManager::ScheduledCount() const {
    return static_cast<int>(PendingSeconds.size() + ActiveSeconds.size() + PendingFrames.size() +
                            ActiveFrames.size());
}

void TimeManager::update() {
    Tick();
}

void TimeManager::Tick() {
    // Both pending lists are emptied before a callback can run. What a callback schedules, even a
    // seconds timer asked for by a frame timer, therefore waits for the next tick. The clear drops
    // the null pointers left by the moves.
    for (auto& record : PendingFrames)
        ActiveFrames.push_back(std::move(record));
    PendingFrames.clear();
    for (auto& record : PendingSeconds)
        ActiveSeconds.push_back(std::move(record));
    PendingSeconds.clear();
    TickFrames();
    TickSeconds();
}

void TimeManager::TickFrames() {
    // Index loop: a callback may schedule more (into pending), never into the active set.
    std::vector<size_t>& done = DoneFrames;
    done.clear();
    for (size_t i = 0; i < ActiveFrames.size(); ++i) {
        FrameTimer& record = *ActiveFrames[i];
        if (++record.Elapsed >= record.Target) {
            done.push_back(i);
            RunCallback(record.Callback);
        }
    }
    auto& idle = free_lists().frames;
    // Records leave the active list after the loop, because removing one inside it would shift the
    // indices still to be visited.
    Retire(ActiveFrames, done, idle);
    done.clear();
}

void TimeManager::TickSeconds() {
    if (ActiveSeconds.empty())
        return;
    const float delta = static_cast<float>(engine::Engine::current().time().delta_time());
    std::vector<size_t>& done = DoneSeconds;
    done.clear();
    for (size_t i = 0; i < ActiveSeconds.size(); ++i) {
        SecondTimer& record = *ActiveSeconds[i];
        record.Elapsed += delta;
        // The comparison is strict: a duration of 0.5 with frames of 0.25 s is not due at 0.5 but
        // at 0.75. A duration of 0 also needs a frame with a delta above 0, so it waits while the
        // game clock stands still.
        if (record.Duration < record.Elapsed) {
            done.push_back(i);
            RunCallback(record.Callback);
        }
    }
    auto& idle = free_lists().seconds;
    Retire(ActiveSeconds, done, idle);
    done.clear();
}

LateUpdateDriver& LateUpdateDriver::Instance() {
    auto& slot = driver_slot();
    if (LateUpdateDriver* live = slot.get())
        return *live;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    // Unlike the timer manager's object, this one must survive scene loads, since the action
    // queues are ticked from here.
    object.dont_destroy_on_load();
    LateUpdateDriver& driver = object.add_component<LateUpdateDriver>();
    slot = engine::Handle<LateUpdateDriver>(driver);
    return driver;
}

void LateUpdateDriver::late_update() {
    ActionQueueManager::Tick();
}

}  // namespace game
