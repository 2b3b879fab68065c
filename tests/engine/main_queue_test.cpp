/*
 * Checks a queue that takes actions from any thread and runs them on the thread that calls
 * drain(). Each drain runs what was waiting when it began, in the order posted, and returns how
 * many it ran. Actions posted meanwhile wait for the next drain, and one that throws is logged
 * without stopping the others.
 */
#include "engine/main_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/captured_log.h"

namespace {

using engine::LogKind;
using engine::MainThreadQueue;
using testing_support::CapturedLog;

TEST(MainQueue, RunsActionsInTheOrderPostedAndOnlyWhenDrained) {
    MainThreadQueue queue;
    std::vector<int> ran;
    for (int i = 0; i < 5; ++i)
        queue.post([&ran, i] { ran.push_back(i); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.pending(), 5u);
    EXPECT_EQ(queue.drain(), 5u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueue, ActionsPostedDuringADrainWaitForTheNextOne) {
    MainThreadQueue queue;
    std::vector<int> ran;
    // An action that keeps posting itself must not stall the frame.
    std::function<void()> again = [&] {
        // Records the length so far: 0 on the first run, then 2, as the -1 has been added in
        // between.
        ran.push_back(static_cast<int>(ran.size()));
        queue.post(again);
    };
    queue.post(again);
    queue.post([&] {
        ran.push_back(-1);
        // A drain from inside an action must not run the late posts either.
        EXPECT_EQ(queue.drain(), 0u);
    });
    // Counts the two actions first posted; the one that posted itself again is left for the next
    // drain.
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{0, -1}));
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{0, -1, 2}));
}

TEST(MainQueue, AThrowingActionIsLoggedAndTheRestStillRun) {
    MainThreadQueue queue;
    CapturedLog log;
    int ran = 0;
    queue.post([&] { ++ran; });
    queue.post([] { throw std::runtime_error("bad action"); });
    // Not derived from std::exception, so it carries no message, yet it has to be caught and
    // logged too.
    queue.post([] { throw 42; });
    queue.post([&] { ++ran; });
    EXPECT_EQ(queue.drain(), 4u);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(log.count(LogKind::Exception), 2);
    EXPECT_TRUE(log.has(LogKind::Exception, "bad action"));
}

TEST(MainQueue, PostsFromManyThreadsWhileDrainingAllRunOnceInEachThreadsOrder) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 2000;
    MainThreadQueue queue;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, because the loop changes it while the thread runs. The actions append
        // to seen only on the draining thread, so the vectors need no lock.
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue.post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    std::size_t total = 0;
    // A lost action would keep the total below 12000 for ever; the deadline turns that into a
    // failed check instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Drain while the posters are still at it, as the frame loop would.
    while (total < kThreads * kPerThread && std::chrono::steady_clock::now() < deadline) {
        total += queue.drain();
    }
    for (auto& poster : posters)
        poster.join();
    EXPECT_EQ(queue.drain(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

}  // namespace
