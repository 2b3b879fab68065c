#pragma once
// Keeps every thread of a pool busy until released, so a job submitted meanwhile is
// certainly still waiting: a test can look at "in flight" states without racing a
// fast worker. Released at the latest when the hold goes away.

#include <future>

#include "engine/thread_pool.h"

namespace testing_support {

class WorkerHold {
public:
    explicit WorkerHold(engine::ThreadPool& pool) {
        std::shared_future<void> gate = gate_.get_future().share();
        // FIFO jobs: a job submitted after these waits until one of them ends.
        for (int i = 0; i < pool.thread_count(); ++i)
            pool.submit([gate] { gate.wait(); });
    }
    ~WorkerHold() { release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    void release() {
        if (!released_)
            gate_.set_value();
        released_ = true;
    }

private:
    std::promise<void> gate_;
    bool released_ = false;
};

}  // namespace testing_support
