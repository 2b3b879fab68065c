/*
 * Owns a tree of objects, calls the hooks of their components and frees what was destroyed. insert
 * adds a new tree and refresh carries the active flag down it, with sync turning changes into
 * awake, on_enable or on_disable; run_update and run_late_update walk one flat component list.
 * Destruction has two steps: mark_destroyed only flags, and flush_destroyed later runs the exit
 * hooks and frees, so pointers stay valid in between. Hooks may change the tree, hence the index
 * loops and copied lists.
 */
#include "engine/scene.h"

#include "engine/log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {
namespace {

template <typename F>
void for_each_in_tree(Object& root, F&& visit);

// Depth first; an inactive subtree holds no active object.
Object* find_active(Object& at, std::string_view name) {
    if (at.is_destroyed() || !at.active_in_hierarchy())
        return nullptr;
    if (at.name() == name)
        return &at;
    for (std::size_t i = 0; i < at.child_count(); ++i) {
        if (Object* found = find_active(at.child(i), name))
            return found;
    }
    return nullptr;
}

}  // namespace

Scene::Scene(Routines* routines) : routines_(routines) {}

Scene::~Scene() {
    destroy_everything();
}

Object& Scene::create(std::string name, Object* parent) {
    auto object = std::make_unique<Object>(Object::Key{}, *this, std::move(name));
    Object& created = *object;
    insert(std::move(object), parent);
    return created;
}

Object& Scene::instantiate(const Object& original, Object* parent) {
    auto copy = copy_tree(original);
    // The reference stays good even if a hook run by insert destroys the copy, because that only
    // marks it until a flush.
    Object& created = *copy;
    insert(std::move(copy), parent);
    return created;
}

// Builds a detached copy without running lifecycle hooks; insert runs them once the whole tree
// stands, so they can see siblings and children. Components and children already destroyed are
// left out.
std::unique_ptr<Object> Scene::copy_tree(const Object& original) {
    auto copy = std::make_unique<Object>(Object::Key{}, *this, original.name_);
    copy->active_self_ = original.active_self_;
    for (const auto& component : original.components_) {
        if (component->destroyed_)
            continue;
        std::unique_ptr<Component> cloned;
        try {
            cloned = component->clone();
        } catch (const std::exception& e) {
            log(LogKind::Exception,
                "Cloning a component of '" + original.name_ + "' failed: " + e.what());
        }
        if (!cloned) {
            log_error("A component of '" + original.name_ + "' cannot be cloned; left out");
            continue;
        }
        cloned->object_ = copy.get();
        copy->components_.push_back(std::move(cloned));
    }
    for (const auto& child : original.children_) {
        if (child->destroyed_)
            continue;
        auto child_copy = copy_tree(*child);
        child_copy->parent_ = copy.get();
        copy->children_.push_back(std::move(child_copy));
    }
    return copy;
}

// Takes ownership and puts the tree under parent, or among the roots when parent is null. Its
// components are registered before refresh runs the first hook, so hooks find the list complete.
void Scene::insert(std::unique_ptr<Object> object, Object* parent) {
    Object& inserted = *object;
    inserted.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
    if (parent && parent->destroyed_) {
        // Born under a dying parent: it goes with it, without hooks.
        for_each_in_tree(inserted, [](Object& o) {
            o.destroyed_ = true;
            o.life_->alive = false;
            for (auto& c : o.components_) {
                c->destroyed_ = true;
                c->life_->alive = false;
            }
        });
        return;
    }
    for_each_in_tree(inserted, [&](Object& o) {
        for (auto& c : o.components_)
            register_component(*c);
    });
    refresh(inserted, parent ? parent->active_in_hierarchy_ : true);
}

void Scene::register_component(Component& component) {
    // The index lets unlist find the entry without a search; list order is also update order.
    component.update_slot_ = components_.size();
    components_.push_back(&component);
}

Object* Scene::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        // A path: each step takes the first active child of that name.
        const std::vector<std::unique_ptr<Object>>* level = &roots_;
        Object* at = nullptr;
        while (true) {
            const auto slash = name.find('/');
            const std::string_view part = name.substr(0, slash);
            at = nullptr;
            for (const auto& o : *level) {
                if (!o->destroyed_ && o->active_in_hierarchy_ && o->name_ == part) {
                    at = o.get();
                    break;
                }
            }
            // Ends at a missing step or at the last part. There is no going back: if the first of
            // two active roots named "a" has no child "b", "a/b" gives null even when the second
            // has one.
            if (!at || slash == std::string_view::npos)
                return at;
            level = &at->children_;
            name.remove_prefix(slash + 1);
        }
    }
    for (const auto& root : roots_) {
        if (Object* found = find_active(*root, name))
            return found;
    }
    return nullptr;
}

void Scene::load_scene() {
    // Collected first, in case destroying a root changes roots_. Only the root's own flag counts;
    // a kept child goes with its root.
    std::vector<Object*> doomed;
    for (auto& root : roots_) {
        if (!root->destroyed_ && !root->kept_on_load_)
            doomed.push_back(root.get());
    }
    for (Object* root : doomed)
        root->destroy();
}

void Scene::add_host_observer(HostObserver* observer) {
    // Only the pointer is kept, so an observer has to be removed before it dies; the scene still
    // notifies during its own teardown.
    observers_.push_back(observer);
}

void Scene::remove_host_observer(HostObserver* observer) {
    std::erase(observers_, observer);
}

void Scene::notify_deactivated(Object& object) {
    for (std::size_t i = 0; i < observers_.size(); ++i)
        observers_[i]->host_deactivated(object);
}

void Scene::refresh(Object& object, bool parent_active) {
    if (object.destroyed_)
        return;
    const bool now = object.active_self_ && parent_active;
    // No change here means none below either, as children take their state from this one, so the
    // walk ends.
    if (now == object.active_in_hierarchy_)
        return;
    object.active_in_hierarchy_ = now;
    if (!now)
        notify_deactivated(object);
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        sync(*object.components_[i]);
    if (object.children_.empty())
        return;
    // Hooks may move children away while we walk; those were refreshed by the move.
    std::vector<Object*> children;
    children.reserve(object.children_.size());
    for (auto& child : object.children_)
        children.push_back(child.get());
    // Children destroyed by a hook are only marked, so their pointers still hold and refresh
    // returns at once for them. The flag is read anew because a hook may have switched this
    // object.
    for (Object* child : children) {
        if (child->parent_ == &object)
            refresh(*child, object.active_in_hierarchy_);
    }
}

// Brings a component in line with its own enabled flag and its object's active flag. State is
// recorded before the matching hook is called, so a hook that leads back here does not run twice.
void Scene::sync(Component& component) {
    if (component.destroyed_)
        return;
    Object& object = *component.object_;
    // Awake comes once, when the object is first active, even if the component itself is disabled.
    if (object.active_in_hierarchy_ && !component.awoken_) {
        component.awoken_ = true;
        call_hook(component, &Component::awake, "awake");
        if (component.destroyed_)
            return;
    }
    // Worked out after awake, which may have disabled the component or switched off its object.
    const bool want = component.awoken_ && component.enabled_ && object.active_in_hierarchy_;
    if (want == component.enabled_state_)
        return;
    component.enabled_state_ = want;
    if (want) {
        if (!component.started_ && !component.start_queued_) {
            component.start_queued_ = true;
            pending_start_.push_back(&component);
        }
        call_hook(component, &Component::on_enable, "on_enable");
    } else {
        call_hook(component, &Component::on_disable, "on_disable");
    }
}

void Scene::call_hook(Component& component, void (Component::*hook)(), const char* name) {
    try {
        (component.*hook)();
    } catch (const std::exception& e) {
        log(LogKind::Exception,
            std::string(name) + " on '" + component.object_->name_ + "' threw: " + e.what());
    } catch (...) {
        log(LogKind::Exception, std::string(name) + " on '" + component.object_->name_ + "' threw");
    }
}

void Scene::mark_destroyed(Object& object) {
    if (object.destroyed_)
        return;
    dead_objects_.push_back(&object);
    // Marks first, then tells the observers, so what their stops run sees it dead.
    for_each_in_tree(object, [&](Object& o) {
        o.destroyed_ = true;
        o.life_->alive = false;
        for (auto& c : o.components_) {
            c->destroyed_ = true;
            c->life_->alive = false;
        }
        for (std::size_t i = 0; i < observers_.size(); ++i)
            observers_[i]->host_destroyed(o);
    });
}

void Scene::mark_destroyed(Component& component) {
    component.destroyed_ = true;
    component.life_->alive = false;
    dead_components_.push_back(&component);
}

void Scene::run_exit_hooks(Component& component) {
    if (component.exited_)
        return;
    // A component can be listed itself and also sit in a listed object; the flag keeps its hooks
    // to one run.
    component.exited_ = true;
    // on_disable answers an earlier on_enable and on_destroy an earlier awake, so a component that
    // never woke gets neither.
    if (component.enabled_state_) {
        component.enabled_state_ = false;
        call_hook(component, &Component::on_disable, "on_disable");
    }
    if (component.awoken_)
        call_hook(component, &Component::on_destroy, "on_destroy");
}

void Scene::run_exit_hooks(Object& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        run_exit_hooks(*object.components_[i]);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        run_exit_hooks(*object.children_[i]);
    }
}

void Scene::run_update() {
    // Swapping leaves pending_start_ free to collect what the start hooks enable; those components
    // start on the next call, and the vector being walked does not grow.
    std::swap(pending_start_, start_batch_);
    for (Component* c : start_batch_) {
        c->start_queued_ = false;
        if (c->destroyed_ || !c->enabled_state_ || c->started_)
            continue;
        c->started_ = true;
        call_hook(*c, &Component::start, "start");
    }
    start_batch_.clear();
    // Counted after the starts, so a component started above gets its first update in this same
    // call.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabled_state_ && !c->destroyed_) {
            call_hook(*c, &Component::update, "update");
        }
    }
}

void Scene::run_late_update() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->enabled_state_ && !c->destroyed_) {
            call_hook(*c, &Component::late_update, "late_update");
        }
    }
}

void Scene::unlist(Component& component) {
    if (component.update_slot_ == Component::kUnlisted)
        return;
    // Nulled, not erased, so the indices other components hold stay right until flush_destroyed
    // closes the gaps.
    components_[component.update_slot_] = nullptr;
    component.update_slot_ = Component::kUnlisted;
    components_dirty_ = true;
}

void Scene::flush_destroyed() {
    if (dead_objects_.empty() && dead_components_.empty())
        return;
    // Taken into locals so that whatever the exit hooks destroy collects in the members for the
    // next flush.
    std::vector<Component*> components = std::move(dead_components_);
    std::vector<Object*> objects = std::move(dead_objects_);
    dead_components_.clear();
    dead_objects_.clear();

    for (Component* c : components)
        run_exit_hooks(*c);
    for (Object* o : objects)
        run_exit_hooks(*o);

    // No user code runs from here until the frees below.
    std::vector<std::unique_ptr<Component>> freed_components;
    for (Component* c : components) {
        Object& owner = *c->object_;
        if (owner.destroyed_)
            continue;  // goes with its object
        unlist(*c);
        auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                               [&](auto& p) { return p.get() == c; });
        freed_components.push_back(std::move(*it));
        owner.components_.erase(it);
    }
    // Siblings share one list, so duplicates are dropped below: ten dead children of one parent
    // cost one pass, not ten.
    std::vector<std::vector<std::unique_ptr<Object>>*> lists;
    for (Object* o : objects) {
        o->doomed_ = true;
        for_each_in_tree(*o, [&](Object& d) {
            for (auto& c : d.components_)
                unlist(*c);
        });
        lists.push_back(&o->siblings());
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    // Holds the objects until every list is done, because a listed vector may be the child list of
    // an object that is itself being freed.
    std::vector<std::unique_ptr<Object>> freed_objects;
    for (auto* list : lists) {
        // Keeps the survivors in order: A, x, B, y with x and y doomed becomes A, B, x, y.
        // remove_if would not do, as it can overwrite doomed pointers and free them on the spot.
        auto keep =
            std::stable_partition(list->begin(), list->end(), [](auto& o) { return !o->doomed_; });
        std::move(keep, list->end(), std::back_inserter(freed_objects));
        list->erase(keep, list->end());
    }
    // Has to come before the frees, since it reads the flag from the components.
    std::erase_if(pending_start_, [](Component* c) { return c->destroyed_; });
    if (components_dirty_) {
        std::erase(components_, nullptr);
        // Closing the gap in A, null, B moves B from 2 to 1, and its update_slot_ must follow.
        for (std::size_t i = 0; i < components_.size(); ++i)
            components_[i]->update_slot_ = i;
        components_dirty_ = false;
    }
    freed_components.clear();
    freed_objects.clear();
}

void Scene::destroy_everything() {
    // Teardown hooks may make new objects; a few rounds catch them.
    for (int round = 0; round < 8; ++round) {
        if (roots_.empty() && dead_objects_.empty() && dead_components_.empty())
            break;
        std::vector<Object*> live;
        for (auto& root : roots_)
            live.push_back(root.get());
        for (Object* root : live)
            root->destroy();
        flush_destroyed();
    }
    // Marking still sets the flags and tells the observers, while on_disable and on_destroy are
    // left out.
    if (!roots_.empty()) {
        log_error("Scene teardown: objects still being made after 8 rounds; freed without hooks");
        for (auto& root : roots_)
            mark_destroyed(*root);
    }
    // The lists of raw pointers are emptied before roots_ frees what they point to.
    components_.clear();
    pending_start_.clear();
    dead_objects_.clear();
    dead_components_.clear();
    roots_.clear();
}

namespace {

// Visits a parent before its children; the count is read afresh, so children appended by visit are
// reached too.
template <typename F>
void for_each_in_tree(Object& root, F&& visit) {
    visit(root);
    for (std::size_t i = 0; i < root.child_count(); ++i)
        for_each_in_tree(root.child(i), visit);
}

}  // namespace

}  // namespace engine
