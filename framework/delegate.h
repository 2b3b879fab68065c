#pragma once
// Callbacks with an identity, and multicast events built from them.
//
// A Delegate wraps a callable once; its copies compare equal, so the copy kept by
// a subscriber removes exactly what it added. An empty delegate is a missing
// handler.

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

template <typename... Args>
class Delegate {
public:
    Delegate() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                      std::is_invocable_v<F&, Args...>>>
    Delegate(F&& f)  // NOLINT: converts from a callable like a delegate would
        : fn_(std::make_shared<std::function<void(Args...)>>(std::forward<F>(f))) {}

    explicit operator bool() const { return fn_ && *fn_; }
    void operator()(Args... args) const { (*fn_)(std::forward<Args>(args)...); }
    bool operator==(const Delegate& other) const { return fn_ == other.fn_; }

private:
    std::shared_ptr<std::function<void(Args...)>> fn_;
};

// An ordered list of handlers. Add and Remove may run on any thread and while the
// event is being raised; a raise calls the handlers present when it began.
template <typename... Args>
class MulticastEvent {
public:
    void Add(const Delegate<Args...>& handler) {
        if (!handler)
            return;
        std::lock_guard lock(mutex_);
        handlers_.push_back(handler);
    }
    // Removes the occurrence added last.
    void Remove(const Delegate<Args...>& handler) {
        std::lock_guard lock(mutex_);
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (*it == handler) {
                handlers_.erase(std::next(it).base());
                return;
            }
        }
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    bool Empty() const {
        std::lock_guard lock(mutex_);
        return handlers_.empty();
    }
    // A handler that throws stops the raise; the failure goes to the raiser.
    void Invoke(Args... args) const {
        std::vector<Delegate<Args...>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = handlers_;
        }
        for (const auto& handler : snapshot)
            handler(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Delegate<Args...>> handlers_;
};

}  // namespace game
