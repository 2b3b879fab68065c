#include "framework/action_queue_holders.h"

namespace game {
namespace {

// Asked of the manager on every use rather than kept: a reset of the manager (tests, a
// full restart) would otherwise leave a holder on a queue nobody else plays.
std::shared_ptr<ActionQueue> Named(const char* name) {
    return ActionQueueManager::GetQueue(name);
}

bool Playing(const char* name) {
    return Named(name)->State() == ActionQueueState::Playing;
}

}  // namespace

HomeActionQueueManager& HomeActionQueueManager::GetInstance() {
    static HomeActionQueueManager instance;
    return instance;
}

void HomeActionQueueManager::Add(std::shared_ptr<IQueueAction> action, int priority) {
    Named(kQueueName)->Add(std::move(action), priority);
}

void HomeActionQueueManager::AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback done,
                                       int priority) {
    Named(kQueueName)->AddDoOnce(std::move(action), std::move(check), std::move(done), priority);
}

void HomeActionQueueManager::Play(QueueCallback end) {
    Named(kQueueName)->Play(std::move(end));
}

void HomeActionQueueManager::Clear() {
    Named(kQueueName)->Clear();
}

bool HomeActionQueueManager::HasActions() const {
    return Named(kQueueName)->Count() > 0;
}

bool HomeActionQueueManager::IsPlaying() const {
    return Playing(kQueueName);
}

std::shared_ptr<ActionQueue> HomeActionQueueManager::Queue() const {
    return Named(kQueueName);
}

GameOpenAniQueueManager& GameOpenAniQueueManager::GetInstance() {
    static GameOpenAniQueueManager instance;
    return instance;
}

void GameOpenAniQueueManager::Add(std::shared_ptr<IQueueAction> action, int priority) {
    Named(kQueueName)->Add(std::move(action), priority);
}

void GameOpenAniQueueManager::AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback done,
                                        int priority) {
    Named(kQueueName)->AddDoOnce(std::move(action), std::move(check), std::move(done), priority);
}

void GameOpenAniQueueManager::Play(QueueCallback end) {
    Named(kQueueName)->Play(std::move(end));
}

void GameOpenAniQueueManager::Clear() {
    Named(kQueueName)->Clear();
}

bool GameOpenAniQueueManager::IsPlaying() const {
    return Playing(kQueueName);
}

std::shared_ptr<ActionQueue> GameOpenAniQueueManager::Queue() const {
    return Named(kQueueName);
}

GameWinActionQueue& GameWinActionQueue::GetInstance() {
    static GameWinActionQueue instance;
    return instance;
}

void GameWinActionQueue::Add(std::shared_ptr<IQueueAction> action, int priority) {
    Named(kQueueName)->Add(std::move(action), priority);
}

void GameWinActionQueue::Play() {
    Named(kQueueName)->Play();
}

std::shared_ptr<ActionQueue> GameWinActionQueue::Queue() const {
    return Named(kQueueName);
}

}  // namespace game
