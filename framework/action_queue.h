#pragma once
// Action queues: named lists of steps that run one after another across frames,
// each finishing before the next begins, ordered by priority when the queue
// starts. The manager ticks every played queue once per frame (late update).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace game {

// One step of a queue.
class IQueueAction {
public:
    virtual ~IQueueAction() = default;
    // Called once per tick while the step is at the head and not complete.
    virtual void Execute() = 0;
    // Asked first at every tick while the step is at the head; true removes it.
    virtual bool IsComplete() = 0;
};

using CheckAcion = std::function<bool()>;
using QueueCallback = std::function<void()>;

// The step game code builds: an action run once, a check that ends it, and an
// action run once when the check holds. Any of the three may be absent.
class DoOnceQueueAction : public IQueueAction {
public:
    DoOnceQueueAction(QueueCallback action, CheckAcion check, QueueCallback on_done);

    void Execute() override;
    bool IsComplete() override;

    bool IsStarted() const { return Started; }

private:
    void StartOnce();

    QueueCallback DoAction;
    CheckAcion Check;
    QueueCallback OnDone;
    bool Started = false;
};

enum class ActionQueueState { UnStart = 0, Playing = 1, Complete = 2 };

// Made by ActionQueueManager::GetQueue; shared by its holder and the manager.
class ActionQueue : public std::enable_shared_from_this<ActionQueue> {
public:
    // A negative priority stands for the step's position (steps after it is
    // appended). A missing step is ignored; a step already added is refused.
    void Add(std::shared_ptr<IQueueAction> step, int priority);
    static std::shared_ptr<DoOnceQueueAction> CreateDoOnce(QueueCallback action,
                                                           CheckAcion check = nullptr,
                                                           QueueCallback on_done = nullptr);
    void AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback on_done, int priority);

    // Sorts the steps by ascending priority and hands the queue to the manager;
    // on_finish joins the finish actions of earlier plays.
    void Play(QueueCallback on_finish = nullptr);
    // Drops every step and finishes the queue (its finish actions run if it played).
    void Clear();

    int Count() const { return static_cast<int>(actions_.size()); }
    ActionQueueState State() const { return state_; }
    void SetState(ActionQueueState state) { state_ = state; }
    const std::string& Name() const { return name_; }

private:
    friend class ActionQueueManager;
    explicit ActionQueue(std::string name);
    // One tick: removes every step already complete, then executes the head.
    void Tick();
    void Finish();

    std::string name_;
    ActionQueueState state_ = ActionQueueState::UnStart;
    std::vector<std::shared_ptr<IQueueAction>> actions_;
    // Every step added since creation or the last Clear, also those that ran.
    std::unordered_map<std::shared_ptr<IQueueAction>, int> priorities_;
    std::vector<QueueCallback> on_finish_;
};

class ActionQueueManager {
public:
    // The one queue of that name, made on the first ask; every holder of a name shares it.
    static std::shared_ptr<ActionQueue> GetQueue(const std::string& name);
    static void Register(const std::shared_ptr<ActionQueue>& queue);
    // Called once per frame by the late-update driver. A step that throws is
    // logged; its queue stays where it was and the other queues still tick.
    static void Tick();
    // Forgets every queue, named ones included (tests, or a full restart of the game).
    static void Reset();

private:
    struct Sets {
        // Played queues stay for the whole run; the set keeps them alive.
        std::vector<std::shared_ptr<ActionQueue>> running;
        std::unordered_set<const ActionQueue*> running_members;
        std::vector<std::shared_ptr<ActionQueue>> pending;
        std::unordered_map<std::string, std::shared_ptr<ActionQueue>> named;
    };
    static Sets& sets();
};

}  // namespace game
