#pragma once
// Actions for the main thread: any thread posts, the main thread runs them once
// per frame in drain(). This is how work done on other threads reports back.
//
// Implemented in thread_queue.cpp (the build keeps main_*.cpp files for
// executables' entry points).

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Action = std::function<void()>;

    MainThreadQueue() = default;
    // Actions never drained are dropped without running.
    ~MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Any thread. Never waits for a drain in progress.
    void post(Action action);

    // Main thread only. Runs, in the order posted, the actions posted before this
    // call began; those posted while it runs wait for the next drain (so an action
    // that posts itself cannot stall the frame). An action that throws is logged
    // as an exception and the rest still run. Returns how many ran.
    std::size_t drain();

    // Actions waiting for the next drain.
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Action> waiting_;
    // Main thread only: the batch being run, kept to reuse its storage.
    std::vector<Action> running_;
    bool draining_ = false;
};

}  // namespace engine
