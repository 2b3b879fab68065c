#pragma once
// The game's three named queues, one holder each: the home queue (pop-ups offered on
// arriving at the play page), the game-open queue (after the level-opening animation) and
// the game-win queue (after a won level). Each forwards to the framework's pooled queue of
// its name, so everyone who feeds or plays a name works on the same queue.

#include <memory>

#include "framework/action_queue.h"

namespace game {

// The forwarding the three holders share.
class NamedActionQueue {
public:
    void Add(std::shared_ptr<IQueueAction> action, int priority);
    void AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback done, int priority);
    void Play(QueueCallback end = nullptr);
    void Clear();
    bool HasActions() const;
    bool IsPlaying() const;
    // The queue itself (the page plays it).
    std::shared_ptr<ActionQueue> Queue() const;

protected:
    explicit NamedActionQueue(const char* name) : name_(name) {}

private:
    const char* name_;
};

class HomeActionQueueManager : public NamedActionQueue {
public:
    static constexpr const char* kQueueName = "HomeActionQueue";
    static HomeActionQueueManager& GetInstance();

private:
    HomeActionQueueManager() : NamedActionQueue(kQueueName) {}
};

class GameOpenAniQueueManager : public NamedActionQueue {
public:
    static constexpr const char* kQueueName = "GameOpenAniQueue";
    static GameOpenAniQueueManager& GetInstance();

private:
    GameOpenAniQueueManager() : NamedActionQueue(kQueueName) {}
};

// Fed and played only: the page adds its own steps and plays it after the win animation.
class GameWinActionQueue : private NamedActionQueue {
public:
    static constexpr const char* kQueueName = "GameWinActionQueue";
    static GameWinActionQueue& GetInstance();

    using NamedActionQueue::Add;
    void Play() { NamedActionQueue::Play(); }
    using NamedActionQueue::Queue;

private:
    GameWinActionQueue() : NamedActionQueue(kQueueName) {}
};

}  // namespace game
