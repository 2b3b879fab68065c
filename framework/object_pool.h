#pragma once
// Recycled scene objects of one kind: each new item is a copy of a template
// under a parent, turned into the caller's item type by a create function; items
// given back are handed out again, last released first. The pool never refuses a
// release and never destroys an item.
//
// The pool owns only its free list; handed-out items belong to the caller, and
// the template and the parent stay the caller's. T is what the caller works with,
// typically a pointer or handle to the view component on the copy.

#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace game {

template <typename T>
class SimpleObjectPool {
public:
    using Factory = std::function<T(engine::Object&)>;
    using ItemAction = std::function<void(T&)>;

    // The capacity only reserves room in the free list; it is no limit. A
    // missing parent puts new copies at the roots.
    SimpleObjectPool(int initialCapacity, engine::Object* parent, engine::Object& templateObject,
                     Factory create, ItemAction onGet = nullptr, ItemAction onRelease = nullptr)
        : Parent(parent),
          Template(templateObject),
          CreateFunc(std::move(create)),
          OnGet(std::move(onGet)),
          OnRelease(std::move(onRelease)) {
        FreeList.reserve(initialCapacity > 0 ? static_cast<size_t>(initialCapacity) : 0);
    }

    // A free item (after OnGet), or a new copy of the template (without OnGet).
    // With the template destroyed no copy can be made: logged, and T{} returned.
    T Get() {
        if (!FreeList.empty()) {
            T item = std::move(FreeList.back());
            FreeList.pop_back();
            if (OnGet)
                OnGet(item);
            return item;
        }
        engine::Object* original = Template.get();
        if (!original || !CreateFunc) {
            engine::log_error("SimpleObjectPool: the template is gone, no item can be made");
            return T{};
        }
        // A parent destroyed meanwhile would take the copy with it; copies go to the roots then.
        engine::Object* parent = Parent.get();
        engine::Object& copy = original->scene().instantiate(*original, parent);
        return CreateFunc(copy);
    }

    // No check for an item released twice (it would then be handed out twice).
    void Release(T item) {
        if (OnRelease)
            OnRelease(item);
        FreeList.push_back(std::move(item));
    }

    int FreeCount() const { return static_cast<int>(FreeList.size()); }

private:
    engine::Handle<engine::Object> Parent;
    engine::Handle<engine::Object> Template;
    Factory CreateFunc;
    ItemAction OnGet;
    ItemAction OnRelease;
    std::vector<T> FreeList;
};

}  // namespace game
