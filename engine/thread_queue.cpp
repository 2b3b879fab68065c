/*
 * Collects actions posted from other threads and runs them in batches on the thread that calls
 * drain. The lock covers only the swap, so an action may itself post, and that post waits for the
 * next drain.
 */
#include "engine/main_queue.h"

#include <exception>
#include <string>

#include "engine/log.h"

namespace engine {

void MainThreadQueue::post(Action action) {
    if (!action)
        return;
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(action));
}

std::size_t MainThreadQueue::drain() {
    // A drain from inside an action would run this frame's late posts early.
    if (draining_)
        return 0;
    draining_ = true;
    {
        std::lock_guard lock(mutex_);
        running_.swap(waiting_);
    }
    const std::size_t count = running_.size();
    for (auto& action : running_) {
        try {
            action();
        } catch (const std::exception& e) {
            log(LogKind::Exception, std::string("Main thread action threw: ") + e.what());
        } catch (...) {
            log(LogKind::Exception, "Main thread action threw a non-standard exception");
        }
    }
    // Emptied before the next swap, which would otherwise put finished actions back among the
    // waiting ones.
    running_.clear();
    draining_ = false;
    return count;
}

std::size_t MainThreadQueue::pending() const {
    // Counts only waiting actions, not the batch being run.
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace engine
