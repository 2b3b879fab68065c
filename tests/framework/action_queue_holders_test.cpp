// The three queue holders and the pooled queues under them: every holder of a name works
// on the one queue of that name.

#include "framework/action_queue_holders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_lines.h"

namespace {

using game::ActionQueue;
using game::ActionQueueManager;
using game::ActionQueueState;
using game::GameOpenAniQueueManager;
using game::GameWinActionQueue;
using game::HomeActionQueueManager;

class ActionQueueHoldersTest : public ::testing::Test {
protected:
    void SetUp() override { ActionQueueManager::Reset(); }
    void TearDown() override { ActionQueueManager::Reset(); }

    auto Step(const std::string& name) {
        return ActionQueue::CreateDoOnce([this, name] { trace_.push_back(name); });
    }

    std::vector<std::string> trace_;
};

TEST_F(ActionQueueHoldersTest, OneNameIsOneQueueForEveryoneWhoAsks) {
    auto first = ActionQueueManager::GetQueue("GameWinActionQueue");
    auto second = ActionQueueManager::GetQueue("GameWinActionQueue");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, ActionQueueManager::GetQueue("HomeActionQueue"));
    EXPECT_EQ(first->Name(), "GameWinActionQueue");

    // A step one holder adds is played by whoever plays the queue of that name.
    GameWinActionQueue::GetInstance().Add(Step("prompt"), 0);
    first->AddDoOnce([this] { trace_.push_back("pop-up"); }, nullptr, nullptr, 2);
    ActionQueueManager::GetQueue("GameWinActionQueue")->Play();
    ActionQueueManager::Tick();
    EXPECT_EQ(trace_, (std::vector<std::string>{"prompt", "pop-up"}));

    // A reset forgets the named queues; the holders follow.
    ActionQueueManager::Reset();
    EXPECT_NE(ActionQueueManager::GetQueue("GameWinActionQueue"), first);
    EXPECT_EQ(GameWinActionQueue::GetInstance().Queue(),
              ActionQueueManager::GetQueue("GameWinActionQueue"));
}

TEST_F(ActionQueueHoldersTest, TheHomeAndOpenHoldersReportTheirQueuesState) {
    struct Holder {
        const char* name;
        std::function<void(std::shared_ptr<game::IQueueAction>, int)> add;
        std::function<void(game::QueueCallback)> play;
        std::function<void()> clear;
        std::function<bool()> playing;
    };
    auto& home = HomeActionQueueManager::GetInstance();
    auto& open = GameOpenAniQueueManager::GetInstance();
    const Holder holders[] = {
        {"HomeActionQueue", [&](auto a, int p) { home.Add(a, p); },
         [&](auto end) { home.Play(end); }, [&] { home.Clear(); },
         [&] { return home.IsPlaying(); }},
        {"GameOpenAniQueue", [&](auto a, int p) { open.Add(a, p); },
         [&](auto end) { open.Play(end); }, [&] { open.Clear(); },
         [&] { return open.IsPlaying(); }},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        auto queue = ActionQueueManager::GetQueue(h.name);
        bool hold = true;
        h.add(ActionQueue::CreateDoOnce(nullptr, [&] { return !hold; }), 0);
        EXPECT_EQ(queue->Count(), 1);
        EXPECT_FALSE(h.playing());
        int ended = 0;
        h.play([&] { ++ended; });
        ActionQueueManager::Tick();
        EXPECT_TRUE(h.playing());
        // Clearing a playing queue finishes it: its end action runs once.
        h.clear();
        EXPECT_FALSE(h.playing());
        EXPECT_EQ(queue->State(), ActionQueueState::Complete);
        EXPECT_EQ(queue->Count(), 0);
        EXPECT_EQ(ended, 1);
    }
    EXPECT_FALSE(home.HasActions());
    home.AddDoOnce([] {}, nullptr, nullptr, 0);
    EXPECT_TRUE(home.HasActions());
}

TEST_F(ActionQueueHoldersTest, MisuseThroughAHolderGivesTheQueuesErrors) {
    testing_support::CapturedLog log;
    auto& home = HomeActionQueueManager::GetInstance();
    auto step = Step("a");
    home.Add(step, 0);
    home.Add(step, 1);
    bool hold = true;
    home.AddDoOnce(
        nullptr, [&] { return !hold; }, nullptr, 1);
    home.Play();
    home.Add(Step("late"), -1);
    EXPECT_EQ(framework_testing::Messages(log),
              (std::vector<std::string>{"Try Add Repeat Action in Queue:HomeActionQueue",
                                        "Try Add Action When Queue:HomeActionQueue Playing"}));
    EXPECT_EQ(HomeActionQueueManager::GetInstance().Queue()->Count(), 3);
}

}  // namespace
