#pragma once
// Scene objects: a tree of named objects, each owning its children and components.
//
// Destruction is deferred: destroy() marks the object and its subtree at once (handles go
// empty, find skips it, its components get no more updates, its routines stop and its
// timers are cancelled), and at the end of the frame the engine runs on_disable and
// on_destroy and frees it. Until then it stays in its parent's child list, so a loop over
// children may destroy them as it goes, and raw references stay valid for the frame.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

namespace detail {
class RoutineCore;
class TimerCore;
inline constexpr std::uint32_t kNoLink = 0xffffffffu;
}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    Scene& scene() const { return *scene_; }
    Handle<Object> handle() { return Handle<Object>(*this); }
    std::shared_ptr<const detail::Life> life() const { return life_; }

    // --- Tree
    // nullptr for a root.
    Object* parent() const { return parent_; }
    // Moves the object under `parent` (nullptr: to the roots) as its last child. Refused
    // (false, logged) when that would make a cycle, or either object is destroyed.
    bool set_parent(Object* parent);
    Object& create_child(std::string name);

    std::size_t child_count() const { return children_.size(); }
    Object& child(std::size_t index) const { return *children_[index]; }

    // Place among the siblings (the roots, for a root); out-of-range indices clamp.
    std::size_t sibling_index() const;
    void set_sibling_index(std::size_t index);
    void set_as_first_sibling() { set_sibling_index(0); }
    void set_as_last_sibling();

    // The first direct child with this name, active or not; destroyed ones are skipped.
    Object* find_child(std::string_view name) const;
    // Follows a path of child names, "a/b/c", from this object.
    Object* find(std::string_view path) const;
    // The component T of the object at `path`; null when either is missing.
    template <typename T>
    T* find_component(std::string_view path) const {
        Object* found = find(path);
        return found ? found->get_component<T>() : nullptr;
    }

    // --- Activity
    bool active_self() const { return active_self_; }
    // Active itself and every ancestor active.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    // --- Lifetime
    void destroy();
    bool is_destroyed() const { return destroyed_; }
    // Keeps this root when Scene::load_scene clears the scene (only roots are kept).
    void dont_destroy_on_load();
    bool kept_on_load() const { return kept_on_load_; }

    // --- Components
    template <typename T, typename... Args>
    T& add_component(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        attach(std::move(component));
        return added;
    }
    Component& add_component(std::unique_ptr<Component> component);

    // The first live component of type T (or derived from it), or nullptr.
    template <typename T>
    T* get_component() const {
        for (const auto& component : components_) {
            if (component->destroyed_)
                continue;
            if (auto* found = dynamic_cast<T*>(component.get()))
                return found;
        }
        return nullptr;
    }
    // Destroys the first live component of type T; false when there is none.
    template <typename T>
    bool remove_component() {
        T* found = get_component<T>();
        if (found)
            found->destroy();
        return found != nullptr;
    }
    std::size_t component_count() const { return components_.size(); }
    Component& component(std::size_t index) const { return *components_[index]; }

    // --- Routines on this object (see routine.h)
    RoutineHandle start_routine(Routine routine);
    void stop_routine(const RoutineHandle& handle);
    void stop_all_routines();

private:
    friend class Scene;
    friend class Component;
    friend class detail::RoutineCore;
    friend class detail::TimerCore;

    struct Key {};

public:
    // Objects are made by the scene (Scene::create, create_child, Scene::instantiate).
    Object(Key, Scene& scene, std::string name);

private:
    void attach(std::unique_ptr<Component> component);
    bool is_ancestor_of(const Object& other) const;
    std::vector<std::unique_ptr<Object>>& siblings() const;

    Scene* scene_;
    std::string name_;
    std::shared_ptr<detail::Life> life_ = std::make_shared<detail::Life>();
    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroyed_ = false;
    bool kept_on_load_ = false;
    // Set while the end-of-frame pass is freeing it.
    bool doomed_ = false;
    // Heads of the lists of routines and timers hosted here.
    std::uint32_t routine_head_ = detail::kNoLink;
    std::uint32_t timer_head_ = detail::kNoLink;
};

}  // namespace engine
