/*
 * Carries out changes to the object tree, to activity and to components, keeping the flags here
 * and handing their wider effects to the scene. An object is owned by one list, its parent's
 * children or the scene's roots, and siblings() picks which by parent_, so sibling order is the
 * order of that list. Moves and activity changes end in the scene's refresh, component changes in
 * its sync, and destroying anything attached in its mark_destroyed. Routine calls go to the
 * scene's scheduler, if it has one.
 */
#include "engine/object.h"

#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

// --- Component

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // A component without an object only records the flag; attach calls sync once there is a scene
    // to act on it.
    if (object_ && !destroyed_)
        object_->scene_->sync(*this);
}

void Component::destroy() {
    if (destroyed_)
        return;
    // Without an object there is no scene to defer to, so the component marks itself and its life
    // record dead at once.
    if (!object_) {
        destroyed_ = true;
        life_->alive = false;
        return;
    }
    object_->scene_->mark_destroyed(*this);
}

// --- Object

Object::Object(Key, Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

Object::~Object() = default;

std::vector<std::unique_ptr<Object>>& Object::siblings() const {
    return parent_ ? parent_->children_ : scene_->roots_;
}

bool Object::is_ancestor_of(const Object& other) const {
    for (const Object* up = other.parent_; up; up = up->parent_) {
        if (up == this)
            return true;
    }
    return false;
}

bool Object::set_parent(Object* parent) {
    if (parent == parent_)
        return true;
    if (destroyed_ || (parent && parent->destroyed_)) {
        log_error("Cannot move '" + name_ + "': a destroyed object cannot change parent");
        return false;
    }
    // Moving an object under itself or a descendant would cut the branch off from the roots and
    // leave it owning itself.
    if (parent && (parent == this || is_ancestor_of(*parent))) {
        log_error("Cannot move '" + name_ + "' under its own descendant '" + parent->name_ + "'");
        return false;
    }
    if (parent && parent->scene_ != scene_) {
        log_error("Cannot move '" + name_ + "' into another scene");
        return false;
    }
    // siblings() reads parent_, so it is called before parent_ changes to get the old list and
    // again afterwards to get the new one. In between, self holds the ownership, so erasing the
    // emptied slot does not free the object.
    auto& from = siblings();
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    std::unique_ptr<Object> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    siblings().push_back(std::move(self));
    scene_->refresh(*this, parent_ ? parent_->active_in_hierarchy_ : true);
    return true;
}

Object& Object::create_child(std::string name) {
    return scene_->create(std::move(name), this);
}

std::size_t Object::sibling_index() const {
    const auto& list = siblings();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this)
            return i;
    }
    return 0;
}

void Object::set_sibling_index(std::size_t index) {
    auto& list = siblings();
    const std::size_t from = sibling_index();
    const std::size_t to = std::min(index, list.size() - 1);
    // Rotating just the stretch between the two places keeps the others in order: in A B C D,
    // moving A to 2 gives B C A D, and moving D to 1 gives A D B C.
    if (from < to) {
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    } else if (to < from) {
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    }
}

void Object::set_as_last_sibling() {
    set_sibling_index(siblings().size() - 1);
}

Object* Object::find_child(std::string_view name) const {
    for (const auto& child : children_) {
        if (!child->destroyed_ && child->name_ == name)
            return child.get();
    }
    return nullptr;
}

Object* Object::find(std::string_view path) const {
    if (path.empty())
        return nullptr;
    const Object* at = this;
    while (at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // An empty part fails the whole path, so "/a", "a//b" and "a/" find nothing.
        if (part.empty())
            return nullptr;
        at = at->find_child(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(at);
}

void Object::set_active(bool active) {
    if (destroyed_ || active_self_ == active)
        return;
    active_self_ = active;
    scene_->refresh(*this, parent_ ? parent_->active_in_hierarchy_ : true);
}

void Object::destroy() {
    if (!destroyed_)
        scene_->mark_destroyed(*this);
}

void Object::dont_destroy_on_load() {
    if (parent_) {
        log_warning("dont_destroy_on_load on '" + name_ +
                    "' has no effect while it is not a root: only roots are kept");
    }
    kept_on_load_ = true;
}

Component& Object::add_component(std::unique_ptr<Component> component) {
    if (!component)
        throw std::invalid_argument("add_component: no component");
    Component& added = *component;
    attach(std::move(component));
    return added;
}

void Object::attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    added.object_ = this;
    components_.push_back(std::move(component));
    if (destroyed_) {
        // Goes with its object at the end of the frame, without hooks.
        added.destroyed_ = true;
        added.life_->alive = false;
        return;
    }
    scene_->register_component(added);
    scene_->sync(added);
}

RoutineHandle Object::start_routine(Routine routine) {
    if (!scene_->routines_) {
        log_error("Cannot start a routine on '" + name_ + "': its scene has no scheduler");
        return {};
    }
    return scene_->routines_->start(*this, std::move(routine));
}

void Object::stop_routine(const RoutineHandle& handle) {
    handle.stop();
}

void Object::stop_all_routines() {
    if (scene_->routines_)
        scene_->routines_->stop_all(*this);
}

}  // namespace engine
