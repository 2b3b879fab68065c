#pragma once
// The game's three named queues, one holder each: the home queue (pop-ups offered on
// arriving at the play page), the game-open queue (after the level-opening animation) and
// the game-win queue (after a won level). Each forwards to the framework's pooled queue of
// its name, so everyone who feeds or plays a name works on the same queue.

#include <memory>

#include "framework/action_queue.h"

namespace game {

class HomeActionQueueManager {
public:
    static constexpr const char* kQueueName = "HomeActionQueue";
    static HomeActionQueueManager& GetInstance();

    void Add(std::shared_ptr<IQueueAction> action, int priority);
    void AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback done, int priority);
    void Play(QueueCallback end = nullptr);
    void Clear();
    bool HasActions() const;
    bool IsPlaying() const;
    // The queue itself (the page plays it).
    std::shared_ptr<ActionQueue> Queue() const;
};

class GameOpenAniQueueManager {
public:
    static constexpr const char* kQueueName = "GameOpenAniQueue";
    static GameOpenAniQueueManager& GetInstance();

    void Add(std::shared_ptr<IQueueAction> action, int priority);
    void AddDoOnce(QueueCallback action, CheckAcion check, QueueCallback done, int priority);
    void Play(QueueCallback end = nullptr);
    void Clear();
    bool IsPlaying() const;
    std::shared_ptr<ActionQueue> Queue() const;
};

class GameWinActionQueue {
public:
    static constexpr const char* kQueueName = "GameWinActionQueue";
    static GameWinActionQueue& GetInstance();

    void Add(std::shared_ptr<IQueueAction> action, int priority);
    void Play();
    std::shared_ptr<ActionQueue> Queue() const;
};

}  // namespace game
