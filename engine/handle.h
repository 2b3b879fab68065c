#pragma once
// Weak handles to scene objects and components: they go empty the moment their
// target is destroyed and never dangle, so delayed code can hold them safely.

#include <memory>
#include <type_traits>

namespace engine {

namespace detail {

// Shared between a target and its handles; the target clears it when destroyed.
struct Life {
    bool alive = true;
};

}  // namespace detail

// T is Object, Component or a type derived from them (anything with `life()`).
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(T& target) : life_(target.life()), target_(&target) {}
    Handle(T* target) {
        if (target)
            *this = Handle(*target);
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : life_(other.life_), target_(other.target_) {}

    // The target, or nullptr once it has been destroyed (or for an empty handle).
    T* get() const { return life_ && life_->alive ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    void reset() { *this = Handle(); }

    // Handles are equal when they were made from the same target.
    template <typename U>
    bool operator==(const Handle<U>& other) const {
        return life_ == other.life_;
    }

private:
    template <typename U>
    friend class Handle;

    std::shared_ptr<const detail::Life> life_;
    T* target_ = nullptr;
};

}  // namespace engine
