#pragma once
// A small fixed pool of worker threads for the engine's slow jobs (file writes,
// MD5 of files, bundle loads). A job's result comes back either as a future or
// as a callback run on the main thread through a MainThreadQueue.
//
// Destruction runs every job already submitted (a queued file write is never
// dropped), then joins the workers. Jobs may post to the queue and submit more
// jobs while that happens; they must not wait for the main thread, which is
// busy destroying the pool.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/main_queue.h"

namespace engine {

class ThreadPool {
public:
    // Hardware threads less one for the main thread, at least 1, at most 4.
    static int default_thread_count();

    // Completions of submit_then are posted to `main_queue`, which must outlive
    // the pool. At least one thread is started.
    explicit ThreadPool(MainThreadQueue& main_queue, int threads = default_thread_count());
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int thread_count() const { return static_cast<int>(workers_.size()); }

    // Runs `job` on a worker; the future holds its result or its exception.
    template <typename Job>
    auto submit(Job job) -> std::future<std::invoke_result_t<Job&>>;

    // Runs `job` on a worker, then `done(result)` (or `done()` for a void job) on
    // the main thread at its next drain. A job that throws skips `done`; the
    // exception is logged from the main thread.
    template <typename Job, typename Done>
    void submit_then(Job job, Done done);

private:
    void enqueue(std::function<void()> task);
    void work();
    // Posts a log line for the main thread (log listeners are not thread-safe).
    void report_failure(std::exception_ptr error);

    MainThreadQueue& main_queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

template <typename Job>
auto ThreadPool::submit(Job job) -> std::future<std::invoke_result_t<Job&>> {
    using Result = std::invoke_result_t<Job&>;
    // Shared because std::function needs a copyable target.
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    auto future = task->get_future();
    enqueue([task] { (*task)(); });
    return future;
}

template <typename Job, typename Done>
void ThreadPool::submit_then(Job job, Done done) {
    using Result = std::invoke_result_t<Job&>;
    auto work = std::make_shared<std::pair<Job, Done>>(std::move(job), std::move(done));
    enqueue([this, work] {
        try {
            if constexpr (std::is_void_v<Result>) {
                work->first();
                main_queue_.post([work] { work->second(); });
            } else {
                auto result = std::make_shared<Result>(work->first());
                main_queue_.post([work, result] { work->second(std::move(*result)); });
            }
        } catch (...) {
            report_failure(std::current_exception());
        }
    });
}

}  // namespace engine
