/*
 * Runs submitted jobs on worker threads that share one locked queue. enqueue adds a task and wakes
 * one worker; work takes tasks from the front, so they start in the order submitted. The
 * destructor raises a flag that ends each worker once the queue is empty.
 */
#include "engine/thread_pool.h"

#include <algorithm>
#include <system_error>

#include "engine/log.h"

namespace engine {

int ThreadPool::default_thread_count() {
    // The standard lets this be 0 when unknown, giving -1 and so 1 thread; 4 gives 3, and 16 gives
    // 4.
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(hardware - 1, 1, 4);
}

ThreadPool::ThreadPool(MainThreadQueue& main_queue, int threads) : main_queue_(main_queue) {
    const int count = std::max(threads, 1);
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            // Fewer workers still do the work; none at all would leave jobs waiting forever.
            if (workers_.empty())
                throw;
            log_error(std::string("ThreadPool: started only ") + std::to_string(workers_.size()) +
                      " of " + std::to_string(count) + " threads: " + e.what());
            break;
        }
    }
}

ThreadPool::~ThreadPool() {
    {
        // Set under the mutex, or a worker that has just tested the condition but not yet gone to
        // sleep would miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

void ThreadPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ThreadPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping, and every submitted job has been taken.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the lock, so other workers can take jobs and this one may submit more.
        // Nothing is caught here: submit's packaged_task and submit_then's own catch hold a job's
        // exceptions.
        job();
    }
}

void ThreadPool::report_failure(std::exception_ptr error) {
    std::string message = "ThreadPool: a job threw";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message += ": ";
        message += e.what();
    } catch (...) {
        message += " a non-standard exception";
    }
    main_queue_.post([message] { log(LogKind::Exception, message); });
}

}  // namespace engine
