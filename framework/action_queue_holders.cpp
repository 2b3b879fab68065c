#include "framework/action_queue_holders.h"

namespace game {

// The queue is asked of the manager on every use rather than kept: a reset of the manager
// (tests, a full restart) would otherwise leave a holder on a queue nobody else plays.
std::shared_ptr<ActionQueue> NamedActionQueue::Queue() const {
    return ActionQueueManager::GetQueue(name_);
}

void NamedActionQueue::Add(std::shared_ptr<IQueueAction> action, int priority) {
    Queue()->Add(std::move(action), priority);
}

void NamedActionQueue::AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback done,
                                 int priority) {
    Queue()->AddDoOnce(std::move(action), std::move(check), std::move(done), priority);
}

void NamedActionQueue::Play(QueueCallback end) {
    Queue()->Play(std::move(end));
}

void NamedActionQueue::Clear() {
    Queue()->Clear();
}

bool NamedActionQueue::HasActions() const {
    return Queue()->Count() > 0;
}

bool NamedActionQueue::IsPlaying() const {
    return Queue()->State() == ActionQueueState::Playing;
}

HomeActionQueueManager& HomeActionQueueManager::GetInstance() {
    static HomeActionQueueManager instance;
    return instance;
}

GameOpenAniQueueManager& GameOpenAniQueueManager::GetInstance() {
    static GameOpenAniQueueManager instance;
    return instance;
}

GameWinActionQueue& GameWinActionQueue::GetInstance() {
    static GameWinActionQueue instance;
    return instance;
}

}  // namespace game
