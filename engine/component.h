#pragma once
// Behaviour attached to a scene object. The engine calls the hooks:
//   awake       once, when the object is first active in the hierarchy (at add time if it is)
//   on_enable   each time the component becomes enabled while its object is active
//   start       once, before the first update after the first enable
//   update      every frame while enabled, in the update phase
//   late_update every frame while enabled, in the late-update phase
//   on_disable  each time it stops being enabled (also before on_destroy)
//   on_destroy  once, at the end of the frame it was destroyed in (only if it woke)
// A hook that throws is logged (Exception) and the frame goes on.

#include "engine/handle.h"

#include <cstddef>
#include <memory>

namespace engine {

class Object;
class Scene;

class Component {
public:
    virtual ~Component() = default;
    Component& operator=(const Component&) = delete;

    // The object this component is on; valid for the component's whole life.
    Object& object() const { return *object_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and on an object active in the hierarchy (on_enable has run, on_disable not).
    bool is_active_and_enabled() const { return enabled_state_; }

    // Marks the component destroyed (handles go empty at once); hooks run and it is
    // freed at the end of the frame.
    void destroy();
    bool is_destroyed() const { return destroyed_; }

    // A copy for a cloned object, or nullptr when the component cannot be copied.
    // `Cloneable<T>` implements it with T's copy constructor.
    virtual std::unique_ptr<Component> clone() const = 0;

    std::shared_ptr<const detail::Life> life() const { return life_; }

protected:
    Component() = default;
    // A copy keeps only the enabled flag: it belongs to no object and has run no hook.
    Component(const Component& other) : enabled_(other.enabled_) {}

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

private:
    friend class Object;
    friend class Scene;

    Object* object_ = nullptr;
    std::shared_ptr<detail::Life> life_ = std::make_shared<detail::Life>();
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabled_state_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool destroyed_ = false;
    // on_disable/on_destroy have run.
    bool exited_ = false;
    // Place in the scene's update list; kUnlisted until registered.
    static constexpr std::size_t kUnlisted = static_cast<std::size_t>(-1);
    std::size_t update_slot_ = kUnlisted;
};

// Implements clone() by copy construction: `class Spin : public Cloneable<Spin> {...}`.
template <typename Derived, typename Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
