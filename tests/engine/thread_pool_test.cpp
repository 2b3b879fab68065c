/*
 * Runs a worker pool against a queue of actions that the main thread drains, and checks where and
 * when each piece of work happens. A plain submit brings its result or exception back through a
 * future, while submit_then runs the job on a worker and leaves its callback in the queue until
 * drain() is called. Tests that need callbacks therefore wait for the pending count first, or let
 * the pool's destructor finish the jobs, and then drain. The queue is declared before the pool, so
 * it outlives workers that still post to it.
 */
#include "engine/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/captured_log.h"

namespace {

using namespace std::chrono_literals;
using engine::LogKind;
using engine::MainThreadQueue;
using engine::ThreadPool;
using testing_support::CapturedLog;

// Waits, with a bound, until `count` actions are waiting in the queue.
bool wait_for_pending(const MainThreadQueue& queue, std::size_t count) {
    // The bound turns a callback that never arrives into a failed assertion instead of a hung test
    // run.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (queue.pending() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(ThreadPool, SubmitGivesTheResultOrTheExceptionThroughTheFuture) {
    MainThreadQueue queue;
    ThreadPool pool(queue, 2);
    auto number = pool.submit([] { return 42; });
    auto owned = pool.submit([] { return std::make_unique<int>(7); });
    // A lambda that only throws would deduce void; the written return type makes this a future of
    // int.
    auto failing = pool.submit([]() -> int { throw std::runtime_error("no file"); });
    EXPECT_EQ(number.get(), 42);
    EXPECT_EQ(*owned.get(), 7);
    EXPECT_THROW(failing.get(), std::runtime_error);
}

TEST(ThreadPool, SubmitThenRunsTheJobOnAWorkerAndTheCallbackOnTheMainThreadAtItsDrain) {
    MainThreadQueue queue;
    ThreadPool pool(queue, 2);
    const auto main_id = std::this_thread::get_id();
    // Atomic because a worker writes it while this thread may read it; result and done_id are
    // plain since only the drain, on this thread, touches them.
    std::atomic<std::thread::id> job_id;
    std::optional<int> result;
    std::thread::id done_id;
    // Move-only job and callback, as a loaded bundle or a file buffer would be.
    auto input = std::make_unique<int>(20);
    auto sink = std::make_unique<std::optional<int>*>(&result);
    pool.submit_then(
        [&job_id, input = std::move(input)] {
            job_id = std::this_thread::get_id();
            return std::make_unique<int>(*input + 1);
        },
        [&done_id, sink = std::move(sink)](std::unique_ptr<int> value) {
            done_id = std::this_thread::get_id();
            **sink = *value;
        });
    bool void_done = false;
    pool.submit_then([] {}, [&] { void_done = true; });

    ASSERT_TRUE(wait_for_pending(queue, 2));
    // Both callbacks are already queued here, yet neither has run.
    EXPECT_FALSE(result);
    EXPECT_NE(job_id.load(), main_id);
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(result, 21);
    EXPECT_EQ(done_id, main_id);
    EXPECT_TRUE(void_done);
}

TEST(ThreadPool, AThrowingJobSkipsItsCallbackAndIsLoggedFromTheMainThread) {
    MainThreadQueue queue;
    CapturedLog log;
    ThreadPool pool(queue, 1);
    bool failed_done = false;
    bool other_done = false;
    pool.submit_then([]() -> int { throw std::runtime_error("disk gone"); },
                     [&](int) { failed_done = true; });
    pool.submit_then([] { return 1; }, [&](int) { other_done = true; });
    // The failed job takes a queue entry too, which carries its log message, so two are expected.
    // With a single worker, the second job also shows that the thread outlives the exception.
    ASSERT_TRUE(wait_for_pending(queue, 2));
    EXPECT_EQ(log.count(LogKind::Exception), 0);  // nothing logged off the main thread
    queue.drain();
    EXPECT_FALSE(failed_done);
    EXPECT_TRUE(other_done);
    EXPECT_TRUE(log.has(LogKind::Exception, "disk gone"));
}

TEST(ThreadPool, EveryWorkerRunsAJobAtTheSameTime) {
    MainThreadQueue queue;
    ThreadPool pool(queue, 3);
    ASSERT_EQ(pool.thread_count(), 3);
    std::mutex mutex;
    std::condition_variable all_in;
    int arrived = 0;
    std::vector<std::future<bool>> met;
    for (int i = 0; i < 3; ++i) {
        // Each job blocks until all three have arrived, giving up the mutex while it waits. With
        // only two running at once, arrived would stop at 2 and the waits would time out as false.
        met.push_back(pool.submit([&] {
            std::unique_lock lock(mutex);
            ++arrived;
            all_in.notify_all();
            return all_in.wait_for(lock, 10s, [&] { return arrived == 3; });
        }));
    }
    // These waits also keep the mutex and counter alive for the jobs, as both are destroyed before
    // the pool.
    for (auto& f : met)
        EXPECT_TRUE(f.get());
}

TEST(ThreadPool, ThreadCountStaysSmallAndNeverZero) {
    const int count = ThreadPool::default_thread_count();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 4);
    MainThreadQueue queue;
    EXPECT_EQ(ThreadPool(queue, 0).thread_count(), 1);
    EXPECT_EQ(ThreadPool(queue).thread_count(), count);
}

TEST(ThreadPool, DestructionRunsEveryQueuedJobBeforeJoining) {
    MainThreadQueue queue;
    std::atomic<int> ran{0};
    std::vector<std::future<void>> futures;
    {
        // One worker and 1 ms sleeps leave most jobs still queued when the scope ends.
        ThreadPool pool(queue, 1);
        for (int i = 0; i < 30; ++i) {
            futures.push_back(pool.submit([&] {
                std::this_thread::sleep_for(1ms);
                ++ran;
            }));
            pool.submit_then([&] { ++ran; }, [] {});
        }
    }
    EXPECT_EQ(ran, 60);
    for (auto& f : futures)
        EXPECT_EQ(f.wait_for(0s), std::future_status::ready);
    // Only the 30 submit_then calls queue a callback, and joining the workers does not run them.
    EXPECT_EQ(queue.drain(), 30u);
}

TEST(ThreadPool, JobsMayPostAndSubmitMoreWhileThePoolShutsDown) {
    MainThreadQueue queue;
    constexpr int kJobs = 20;
    {
        ThreadPool pool(queue, 2);
        for (int i = 0; i < kJobs; ++i) {
            pool.submit([&pool, &queue] {
                std::this_thread::sleep_for(2ms);
                queue.post([] {});
                // A follow-up submitted once the destructor is waiting still runs.
                pool.submit_then([] { std::this_thread::sleep_for(1ms); }, [] {});
            });
        }
    }
    // Each job leaves two entries, its own post and its follow-up's callback: 2 * 20 = 40.
    EXPECT_EQ(queue.drain(), 2u * kJobs);
}

}  // namespace
