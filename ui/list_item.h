#pragma once
// What the recycling lists need of their items, and the pool that makes and keeps them.
// An item is a component (or anything reachable from one) on an instance of the item
// template under the list's content; the list owns the instances, the owner the data.

#include <functional>
#include <string>
#include <vector>

#include "engine/json.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/template.h"
#include "framework/debug_tool.h"

namespace game {

class IInfiniteListItem {
public:
    // Fills the item with the data of `index` and remembers it.
    virtual void SetIndex(int index) = 0;
    virtual engine::RectTransform& GetRect() = 0;
    virtual int GetIndex() const = 0;
    // Hidden items keep their slot.
    virtual void SetVisible(bool visible) = 0;

protected:
    ~IInfiniteListItem() = default;
};

// Items of typed lists: the type number selects the template, height and pool.
class IInfiniteListItemN : public IInfiniteListItem {
public:
    virtual int GetItemType() const = 0;

protected:
    ~IInfiniteListItemN() = default;
};

class IInfiniteListItemTwo : public IInfiniteListItem {
public:
    virtual int GetItemType() const = 0;

protected:
    ~IInfiniteListItemTwo() = default;
};

class IInifiniteCarouselItem : public IInfiniteListItem {
protected:
    ~IInifiniteCarouselItem() = default;
};

// Makes an item object from a template under a parent. A bad or empty template gives a
// bare object with a rect transform (a bad one is logged), so the create function always
// has an instance to work on.
engine::Object& InstantiateItem(const engine::Json& prefab, engine::RectTransform& parent);

// Keeps released items for reuse; nothing is destroyed. The capacity is a starting size.
template <typename T>
class ListItemPool {
public:
    using Create = std::function<T*(engine::Object& instance)>;
    using Callback = std::function<void(T& item)>;

    ListItemPool(int capacity, engine::RectTransform& parent, engine::Json prefab, Create create,
                 Callback onGet, Callback onRelease)
        : parent_(parent),
          prefab_(std::move(prefab)),
          create_(std::move(create)),
          onGet_(std::move(onGet)),
          onRelease_(std::move(onRelease)) {
        free_.reserve(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
    }

    // A released item (onGet runs on it), or a new one; nullptr only when the create
    // function gives none (logged).
    T* Get() {
        if (free_.empty()) {
            if (!parent_ || !create_)
                return nullptr;
            engine::Object& instance = InstantiateItem(prefab_, *parent_);
            T* item = create_(instance);
            if (!item)
                DebugTool::LogError(DebugTag::UI, "list item create function gave no item");
            return item;
        }
        T* item = free_.back();
        free_.pop_back();
        if (onGet_)
            onGet_(*item);
        return item;
    }

    void Release(T* item) {
        if (!item)
            return;
        if (onRelease_)
            onRelease_(*item);
        free_.push_back(item);
    }

    int FreeCount() const { return static_cast<int>(free_.size()); }

private:
    engine::Handle<engine::RectTransform> parent_;
    engine::Json prefab_;
    Create create_;
    Callback onGet_;
    Callback onRelease_;
    std::vector<T*> free_;
};

}  // namespace game
