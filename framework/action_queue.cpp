/*
 * Runs named lists of steps over many frames, one step at a time. Play sorts a queue and leaves it
 * pending; the manager's next Tick moves it to the running list, and from then on each tick asks
 * the head step whether it is complete before executing it. A queue finishes when its steps run
 * out or it is cleared, and its finish actions may play it again. The static sets are shared
 * without locks, so everything belongs on one thread.
 */
#include "framework/action_queue.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

// Rethrowing is the way to get at the stored exception's type. The pointer must not be null, which
// holds when it is taken inside a catch block.
std::string Describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

DoOnceQueueAction::DoOnceQueueAction(QueueCallback action, CheckAcion check, QueueCallback on_done)
    : DoAction(std::move(action)), Check(std::move(check)), OnDone(std::move(on_done)) {}

void DoOnceQueueAction::StartOnce() {
    if (Started)
        return;
    // Marked first: an action that throws is not run again on the next tick.
    Started = true;
    if (DoAction)
        DoAction();
}

void DoOnceQueueAction::Execute() {
    StartOnce();
}

bool DoOnceQueueAction::IsComplete() {
    // The queue asks this before it calls Execute, so the action normally starts here. A step
    // without a check therefore starts and completes in one call.
    StartOnce();
    if (Check && !Check())
        return false;
    if (OnDone)
        OnDone();
    return true;
}

ActionQueue::ActionQueue(std::string name) : name_(std::move(name)) {}

void ActionQueue::Add(std::shared_ptr<IQueueAction> step, int priority) {
    if (!step)
        return;
    // This is only logged: the step still joins at the end, and its priority has no effect on the
    // order until the next Play.
    if (state_ == ActionQueueState::Playing) {
        engine::log_error("Try Add Action When Queue:" + name_ + " Playing");
    }
    if (priorities_.count(step)) {
        engine::log_error("Try Add Repeat Action in Queue:" + name_);
        return;
    }
    actions_.push_back(step);
    // The step is already in the list when it is counted, so the first of an empty queue gets 1
    // and the third gets 3.
    if (priority < 0)
        priority = static_cast<int>(actions_.size());
    priorities_.emplace(std::move(step), priority);
}

std::shared_ptr<DoOnceQueueAction> ActionQueue::CreateDoOnce(QueueCallback action, CheckAcion check,
                                                             QueueCallback on_done) {
    return std::make_shared<DoOnceQueueAction>(std::move(action), std::move(check),
                                               std::move(on_done));
}

void ActionQueue::AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback on_done,
                            int priority) {
    Add(CreateDoOnce(std::move(action), std::move(check), std::move(on_done)), priority);
}

void ActionQueue::Play(QueueCallback on_finish) {
    if (on_finish)
        on_finish_.push_back(std::move(on_finish));
    // Equal priorities keep the order they were added in. Two steps added with -1 get 1 and 2; a
    // third added with priority 1 runs between them.
    std::stable_sort(actions_.begin(), actions_.end(), [this](const auto& a, const auto& b) {
        return priorities_.at(a) < priorities_.at(b);
    });
    // Registered before the state changes, because Register ignores a queue that is already
    // playing.
    ActionQueueManager::Register(shared_from_this());
    state_ = ActionQueueState::Playing;
}

void ActionQueue::Clear() {
    actions_.clear();
    priorities_.clear();
    Finish();
}

void ActionQueue::Finish() {
    if (state_ != ActionQueueState::Playing)
        return;
    // Set before the finish actions run, so that one of them can play the queue again without the
    // new state being overwritten.
    state_ = ActionQueueState::Complete;
    // Taken out first: a finish action that plays the queue again keeps its own.
    std::vector<QueueCallback> finish = std::move(on_finish_);
    on_finish_.clear();
    for (auto& action : finish)
        action();
}

void ActionQueue::Tick() {
    // Complete steps are removed in a row within one tick; the first incomplete one is executed
    // and ends it. With A lacking a check and B's check false, one tick runs both actions, removes
    // A and leaves B at the head.
    while (state_ == ActionQueueState::Playing) {
        if (actions_.empty()) {
            Finish();
            return;
        }
        // Holding the step keeps it alive if its own test clears the queue.
        const std::shared_ptr<IQueueAction> head = actions_.front();
        if (head->IsComplete()) {
            // The test may have changed the queue; remove the step only if still at the head.
            if (!actions_.empty() && actions_.front() == head)
                actions_.erase(actions_.begin());
            if (actions_.empty())
                Finish();
            continue;
        }
        if (!actions_.empty()) {
            actions_.front()->Execute();
            return;
        }
        DebugTool::LogError(DebugTag::ActionQueue, "Error logic in IsComplete!");
        Finish();
        return;
    }
}

ActionQueueManager::Sets& ActionQueueManager::sets() {
    static Sets instance;
    return instance;
}

std::shared_ptr<ActionQueue> ActionQueueManager::GetQueue(const std::string& name) {
    std::shared_ptr<ActionQueue>& queue = sets().named[name];
    // The lookup inserts an empty entry for a new name, which is filled through the reference. The
    // constructor is private, so make_shared could not call it.
    if (!queue)
        queue = std::shared_ptr<ActionQueue>(new ActionQueue(name));
    return queue;
}

void ActionQueueManager::Register(const std::shared_ptr<ActionQueue>& queue) {
    if (!queue || queue->State() == ActionQueueState::Playing)
        return;
    auto& s = sets();
    // A queue already running or waiting is not added again, so playing it anew does not make it
    // tick twice per frame.
    if (s.running_members.count(queue.get()))
        return;
    if (std::find(s.pending.begin(), s.pending.end(), queue) != s.pending.end())
        return;
    s.pending.push_back(queue);
}

void ActionQueueManager::Tick() {
    auto& s = sets();
    for (auto& queue : s.pending) {
        if (s.running_members.insert(queue.get()).second)
            s.running.push_back(queue);
    }
    s.pending.clear();
    // A copy: steps may play other queues, which wait in pending for the next tick.
    const auto running = s.running;
    for (const auto& queue : running) {
        try {
            queue->Tick();
        } catch (...) {
            engine::log(engine::LogKind::Exception,
                        "ActionQueue " + queue->Name() +
                            " step failed: " + Describe(std::current_exception()));
        }
    }
}

// A queue held elsewhere outlives this, but GetQueue then makes a new one for its name.
void ActionQueueManager::Reset() {
    auto& s = sets();
    s.running.clear();
    s.running_members.clear();
    s.pending.clear();
    s.named.clear();
}

}  // namespace game
