#pragma once
// The scene: the root objects, the per-frame component passes and the end-of-frame
// destruction. Components update in the order they were added; a component added during
// a pass joins from the next frame.

#include "engine/object.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Routines;

// Told when an object can no longer host work: the routine scheduler stops its routines,
// the timers cancel its timers.
class HostObserver {
public:
    // The object stopped being active in the hierarchy.
    virtual void host_deactivated(Object& host) = 0;
    // The object was marked destroyed (called once, at the destroy() call).
    virtual void host_destroyed(Object& host) = 0;

protected:
    ~HostObserver() = default;
};

class Scene {
public:
    // `routines` serves Object::start_routine; without it routines cannot start.
    explicit Scene(Routines* routines = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new object, last child of `parent` (nullptr: a new root). Under a destroyed
    // parent it is born destroyed and goes with the parent.
    Object& create(std::string name, Object* parent = nullptr);
    // Copies `original` with its subtree and components (through Component::clone) as the
    // last child of `parent`. The copy keeps names and active flags; destroyed parts are
    // left out. Its hooks run after the whole copy is built.
    Object& instantiate(const Object& original, Object* parent = nullptr);

    std::size_t root_count() const { return roots_.size(); }
    Object& root(std::size_t index) const { return *roots_[index]; }

    // The first object active in the hierarchy with this name, searching the roots and
    // their subtrees depth-first in sibling order. A name with '/' is a path from a root.
    Object* find(std::string_view name) const;

    // Destroys every root not kept with dont_destroy_on_load (at the end of the frame).
    void load_scene();

    void add_host_observer(HostObserver* observer);
    void remove_host_observer(HostObserver* observer);
    Routines* routines() const { return routines_; }

    // --- Frame passes, run by the engine.
    // Start for every component enabled since the last pass, then update.
    void run_update();
    void run_late_update();
    // Runs on_disable/on_destroy of what was destroyed and frees it. What is destroyed
    // while this runs waits for the next call.
    void flush_destroyed();
    // Destroys and frees everything, kept objects included (engine shutdown).
    void destroy_everything();

private:
    friend class Object;
    friend class Component;

    void insert(std::unique_ptr<Object> object, Object* parent);
    std::unique_ptr<Object> copy_tree(const Object& original);
    void refresh(Object& object, bool parent_active);
    void sync(Component& component);
    void mark_destroyed(Object& object);
    void mark_destroyed(Component& component);
    void register_component(Component& component);
    void run_exit_hooks(Object& object);
    void run_exit_hooks(Component& component);
    void unlist(Component& component);
    void call_hook(Component& component, void (Component::*hook)(), const char* name);
    void notify_deactivated(Object& object);

    Routines* routines_;
    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<HostObserver*> observers_;
    // Every live component in the order added; nullptr where one was freed.
    std::vector<Component*> components_;
    bool components_dirty_ = false;
    std::vector<Component*> pending_start_;
    std::vector<Component*> start_batch_;
    std::vector<Object*> dead_objects_;
    std::vector<Component*> dead_components_;
};

}  // namespace engine
