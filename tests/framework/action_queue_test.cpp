#include "framework/action_queue.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "log_lines.h"

namespace {

using game::ActionQueue;
using game::ActionQueueManager;
using game::ActionQueueState;

class ActionQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ActionQueueManager::Reset(); }
    void TearDown() override { ActionQueueManager::Reset(); }

    // A step that only records what happens to it.
    auto Step(const std::string& name) {
        return ActionQueue::CreateDoOnce([this, name] { trace_.push_back(name); }, nullptr,
                                         [this, name] { trace_.push_back(name + " done"); });
    }

    std::vector<std::string> trace_;
    std::optional<testing_support::CapturedLog> log_{std::in_place};
};

TEST_F(ActionQueueTest, EmptyQueueFinishesAtTheNextTick) {
    auto queue = ActionQueueManager::GetQueue("HomeActionQueue");
    int finished = 0;
    queue->Play([&] { ++finished; });
    EXPECT_EQ(queue->State(), ActionQueueState::Playing);
    EXPECT_EQ(finished, 0);
    ActionQueueManager::Tick();
    EXPECT_EQ(queue->State(), ActionQueueState::Complete);
    EXPECT_EQ(finished, 1);
    ActionQueueManager::Tick();
    EXPECT_EQ(finished, 1);
}

TEST_F(ActionQueueTest, PrioritiesOrderTheStepsAndOneTickFinishesAllReadySteps) {
    struct Case {
        std::vector<int> priorities;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        // -1 stands for the position: 1, 2, then 0.
        {{-1, -1, 0}, {"s2", "s2 done", "s0", "s0 done", "s1", "s1 done"}},
        {{2, 1, 0}, {"s2", "s2 done", "s1", "s1 done", "s0", "s0 done"}},
        {{5, -1, 1}, {"s2", "s2 done", "s1", "s1 done", "s0", "s0 done"}},
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0},
         {"s2", "s2 done", "s1", "s1 done", "s0", "s0 done"}},
    };
    for (const auto& c : cases) {
        trace_.clear();
        ActionQueueManager::Reset();
        auto queue = ActionQueueManager::GetQueue("GameWinActionQueue");
        for (size_t i = 0; i < c.priorities.size(); ++i)
            queue->Add(Step("s" + std::to_string(i)), c.priorities[i]);
        bool finished = false;
        queue->Play([&] { finished = true; });
        ActionQueueManager::Tick();
        EXPECT_EQ(trace_, c.order) << "case " << c.priorities[0];
        EXPECT_TRUE(finished);
        EXPECT_EQ(queue->Count(), 0);
    }
}

TEST_F(ActionQueueTest, StepWaitsForItsCheckAcrossTicks) {
    auto queue = ActionQueueManager::GetQueue("GameOpenAniQueue");
    int ticks = 0;
    int actions = 0;
    int dones = 0;
    int executes = 0;
    struct Counting : game::IQueueAction {
        game::DoOnceQueueAction inner;
        int* executes;
        Counting(game::DoOnceQueueAction i, int* e) : inner(std::move(i)), executes(e) {}
        void Execute() override {
            ++*executes;
            inner.Execute();
        }
        bool IsComplete() override { return inner.IsComplete(); }
    };
    // The check holds five ticks after the step reached the head.
    queue->Add(std::make_shared<Counting>(
                   game::DoOnceQueueAction([&] { ++actions; }, [&] { return ticks >= 5; },
                                           [&] { ++dones; }),
                   &executes),
               0);
    auto after = Step("next");
    queue->Add(after, 1);
    queue->Play();
    for (ticks = 0; ticks < 5; ++ticks)
        ActionQueueManager::Tick();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(executes, 5);
    EXPECT_EQ(dones, 0);
    EXPECT_TRUE(trace_.empty());

    ActionQueueManager::Tick();  // ticks == 5: the check holds, and the next step runs too
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(executes, 5);
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(trace_, (std::vector<std::string>{"next", "next done"}));
    EXPECT_EQ(queue->State(), ActionQueueState::Complete);
}

TEST_F(ActionQueueTest, ClearFinishesOnlyAPlayingQueue) {
    auto idle = ActionQueueManager::GetQueue("idle");
    idle->Add(Step("a"), 0);
    idle->Clear();
    EXPECT_EQ(idle->State(), ActionQueueState::UnStart);
    EXPECT_EQ(idle->Count(), 0);

    auto playing = ActionQueueManager::GetQueue("playing");
    bool stop = false;
    playing->AddDoOnce(
        nullptr, [&] { return stop; }, nullptr, 0);
    int finished = 0;
    playing->Play([&] { ++finished; });
    ActionQueueManager::Tick();
    playing->Clear();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(playing->State(), ActionQueueState::Complete);
    // After Clear a step may be added again.
    auto step = Step("again");
    playing->Add(step, 0);
    playing->Add(step, 0);
    EXPECT_EQ(playing->Count(), 1);
}

TEST_F(ActionQueueTest, PlayTwiceRunsBothFinishActionsOnce) {
    auto queue = ActionQueueManager::GetQueue("q");
    bool hold = true;
    queue->AddDoOnce(
        nullptr, [&] { return !hold; }, nullptr, 0);
    std::string finished;
    queue->Play([&] { finished += '1'; });
    queue->Play([&] { finished += '2'; });
    ActionQueueManager::Tick();
    hold = false;
    ActionQueueManager::Tick();
    EXPECT_EQ(finished, "12");
    ActionQueueManager::Tick();
    EXPECT_EQ(finished, "12");
}

TEST_F(ActionQueueTest, MisuseIsReportedAndTolerated) {
    auto queue = ActionQueueManager::GetQueue("HomeActionQueue");
    auto step = Step("a");
    queue->Add(step, 0);
    queue->Add(step, 3);
    queue->Add(nullptr, 0);
    EXPECT_EQ(queue->Count(), 1);
    EXPECT_EQ(framework_testing::Messages(*log_),
              std::vector<std::string>{"Try Add Repeat Action in Queue:HomeActionQueue"});

    // A step that has run keeps its place in the priorities: still a repeat.
    queue->Play();
    ActionQueueManager::Tick();
    queue->Add(step, 0);
    EXPECT_EQ(queue->Count(), 0);

    log_.emplace();
    bool hold = true;
    queue->AddDoOnce(
        nullptr, [&] { return !hold; }, nullptr, 0);
    queue->Play();
    queue->Add(Step("late"), -5);  // added while playing: logged, still added, at the end
    EXPECT_EQ(framework_testing::Messages(*log_),
              std::vector<std::string>{"Try Add Action When Queue:HomeActionQueue Playing"});
    EXPECT_EQ(queue->Count(), 2);
    ActionQueueManager::Tick();
    hold = false;
    ActionQueueManager::Tick();
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "a done", "late", "late done"}));
}

TEST_F(ActionQueueTest, CompleteQueueCanBePlayedAgain) {
    auto queue = ActionQueueManager::GetQueue("q");
    queue->Add(Step("a"), 0);
    queue->Play();
    ActionQueueManager::Tick();
    queue->Add(Step("b"), 0);
    int finished = 0;
    queue->Play([&] { ++finished; });
    ActionQueueManager::Tick();
    EXPECT_EQ(trace_, (std::vector<std::string>{"a", "a done", "b", "b done"}));
    EXPECT_EQ(finished, 1);
}

TEST_F(ActionQueueTest, QueuePlayedFromAStepStartsAtTheNextTick) {
    auto first = ActionQueueManager::GetQueue("first");
    auto second = ActionQueueManager::GetQueue("second");
    second->Add(Step("second"), 0);
    first->AddDoOnce([&] { second->Play(); }, nullptr, nullptr, 0);
    first->Play();
    ActionQueueManager::Tick();
    EXPECT_TRUE(trace_.empty());
    ActionQueueManager::Tick();
    EXPECT_EQ(trace_, (std::vector<std::string>{"second", "second done"}));
}

TEST_F(ActionQueueTest, FinishActionThatPlaysAgainKeepsItsOwnFinish) {
    auto queue = ActionQueueManager::GetQueue("q");
    int second_finish = 0;
    queue->Play([&] { queue->Play([&] { ++second_finish; }); });
    ActionQueueManager::Tick();
    EXPECT_EQ(second_finish, 0);
    EXPECT_EQ(queue->State(), ActionQueueState::Playing);
    ActionQueueManager::Tick();
    EXPECT_EQ(second_finish, 1);
    EXPECT_EQ(queue->State(), ActionQueueState::Complete);
}

TEST_F(ActionQueueTest, CheckThatEmptiesItsQueueIsReported) {
    auto queue = ActionQueueManager::GetQueue("q");
    struct Emptying : game::IQueueAction {
        std::shared_ptr<ActionQueue> queue;
        bool answer;
        void Execute() override {}
        bool IsComplete() override {
            // Clearing a playing queue finishes it; Play again keeps it playing without steps.
            queue->Clear();
            queue->SetState(ActionQueueState::Playing);
            return answer;
        }
    };
    auto step = std::make_shared<Emptying>();
    step->queue = queue;
    step->answer = false;
    queue->Add(step, 0);
    queue->Play();
    ActionQueueManager::Tick();
    EXPECT_EQ(framework_testing::Messages(*log_),
              std::vector<std::string>{"[ActionQueue] Error logic in IsComplete!"});
    EXPECT_EQ(queue->State(), ActionQueueState::Complete);

    // Answering true instead: nothing is left to remove, the queue simply finishes.
    log_.emplace();
    step->answer = true;
    queue->Add(step, 0);
    queue->Play();
    ActionQueueManager::Tick();
    EXPECT_TRUE(log_->entries().empty());
    EXPECT_EQ(queue->State(), ActionQueueState::Complete);
}

TEST_F(ActionQueueTest, ThrowingStepIsLoggedAndOtherQueuesGoOn) {
    auto broken = ActionQueueManager::GetQueue("broken");
    int actions = 0;
    bool fail = true;
    broken->AddDoOnce([&] { ++actions; },
                      [&] {
                          if (fail)
                              throw std::runtime_error("check failed");
                          return true;
                      },
                      nullptr, 0);
    auto healthy = ActionQueueManager::GetQueue("healthy");
    healthy->Add(Step("h"), 0);
    broken->Play();
    healthy->Play();

    ActionQueueManager::Tick();
    EXPECT_EQ(trace_, (std::vector<std::string>{"h", "h done"}));
    EXPECT_EQ(log_->count(engine::LogKind::Exception), 1);
    EXPECT_EQ(broken->State(), ActionQueueState::Playing);
    EXPECT_EQ(broken->Count(), 1);  // stays where it was

    fail = false;
    ActionQueueManager::Tick();
    EXPECT_EQ(actions, 1);  // the action is not run a second time
    EXPECT_EQ(broken->State(), ActionQueueState::Complete);
}

}  // namespace
