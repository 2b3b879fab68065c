#pragma once
// Recycling lists of one column whose entries have types: each type has its own item
// template and height. The live items sit in a deque from the top (front) to the bottom
// (back); what is in view is decided by measuring the items against the viewport, so
// heights may differ. InfiniteListV_N takes any number of types, InfiniteListV_Two two
// (type 0 and every other number). Put the list on the scroll view's object.

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/math2d.h"
#include "engine/scroll_rect.h"
#include "framework/deque.h"
#include "ui/list_item.h"

namespace game {

// An axis-aligned box: centre and half sizes.
struct RelativeBounds {
    engine::Vec3 center;
    engine::Vec3 extents;
    float Top() const { return center.y + extents.y; }
    float Bottom() const { return center.y - extents.y; }
};

class RelativeBoundsUtil {
public:
    // The box around `child`'s rectangle in `root`'s own coordinates.
    static RelativeBounds CalcRelativeBounds(const engine::RectTransform& root,
                                             const engine::RectTransform& child);
};

struct InfiniteNItemInfo {
    int itemType = 0;
    std::function<IInfiniteListItemN*(engine::Object& instance)> create;
    std::function<void(IInfiniteListItemN&)> onGet;
};

// What both typed lists share; Item is their item contract.
template <typename Item>
class TypedListCore : public engine::Component {
public:
    using Types = std::shared_ptr<const std::vector<int>>;
    using Pool = ListItemPool<Item>;

    bool IsItemHide(const Item* item) const { return hiddenItems_.count(item) > 0; }
    void SetScrollMovementType(engine::ScrollMovementType type);
    int TotalCount() const { return totalCount_; }
    engine::ScrollRect* ScrollRect() const;
    engine::RectTransform* ViewPort() const;
    engine::RectTransform* Content() const;
    // The live items, top to bottom.
    Deque<Item*>& LiveItems() { return liveItems_; }
    // The index an item shows (also for a hidden one); -1 for an item not live.
    int IndexOf(const Item* item) const;
    int MaxStart() const { return maxStart_; }

    float paddingTop = 0;
    float paddingBottom = 0;

protected:
    TypedListCore() = default;
    TypedListCore(const TypedListCore& other);

    // Per type: height, pool (null when there is none).
    virtual float HeightOf(int type) const = 0;
    virtual Pool* PoolOf(int type) = 0;
    virtual float VelocityThreshold() const = 0;
    // False for the two-type list: a replaced item is always followed by at least one new
    // one.
    virtual bool FillsGaps() const = 0;

    bool SetUp();
    void LayOutContent();
    Deque<Item*>& Rebuild(const Types& types, int start);
    void RefreshAll();
    void ReleaseAll();
    float CalcContentSize() const;
    int TypeAt(int index) const;
    void JumpTo(int index, bool moveContent);
    // A jump that draws the live items again, so each shows an entry of its own type.
    void Rejump(int index);
    void late_update() override;

    bool initialized_ = false;
    Types itemTypes_;
    int totalCount_ = 0;

private:
    void ShowAt(Item* item, int index);
    int ClampStart(int start);
    void Fill(int start);
    int FirstIndexAt(float offset) const;
    float Top(Item* item) const;
    float Bottom(Item* item) const;
    float PositionOf(Item* item) const;
    void Place(Item* item, float y);
    float HeightOfItem(const Item* item) const;
    Item* Take(int index);
    void Release(Item* item);
    void DownwardPass();
    void UpwardPass();
    // At least one more item first when `atLeastOne` (the two-type list's replacement).
    void AppendBack(bool atLeastOne);
    void PrependFront(bool atLeastOne);

    Deque<Item*> liveItems_{4};
    std::unordered_map<const Item*, int> indices_;
    std::unordered_set<const Item*> hiddenItems_;
    engine::Vec2 viewSize_;
    float viewTop_ = 0;
    float viewBottom_ = 0;
    int maxStart_ = -1;
    float lastOffset_ = 0;
};

class InfiniteListV_N
    : public engine::Cloneable<InfiniteListV_N, TypedListCore<IInfiniteListItemN>> {
public:
    InfiniteListV_N() = default;
    InfiniteListV_N(const InfiniteListV_N& other);

    // The pools come from the infos of the first call; `types` is kept and read again by
    // Refresh. Returns the live items.
    Deque<IInfiniteListItemN*>& Init(const std::vector<InfiniteNItemInfo>& infos, Types types,
                                     int start);
    // Re-reads the type list and rebuilds the live items where the content stands.
    void Refresh(bool unused = false);
    // Jumps so that `index` is at the top of the view (within the last screen).
    void MoveTo(int index);

    std::vector<engine::Json> prefabs;
    std::vector<float> heights;
    float velocityThreshold = 20;

protected:
    float HeightOf(int type) const override;
    Pool* PoolOf(int type) override;
    float VelocityThreshold() const override { return velocityThreshold; }
    bool FillsGaps() const override { return true; }

private:
    std::map<int, std::unique_ptr<Pool>> pools_;
    bool poolsMade_ = false;
};

class InfiniteListV_Two
    : public engine::Cloneable<InfiniteListV_Two, TypedListCore<IInfiniteListItemTwo>> {
public:
    using Create = std::function<IInfiniteListItemTwo*(engine::Object& instance)>;
    using OnGet = std::function<void(IInfiniteListItemTwo&)>;

    InfiniteListV_Two() = default;
    InfiniteListV_Two(const InfiniteListV_Two& other);

    Deque<IInfiniteListItemTwo*>& Init(Create createA, Create createB, OnGet onGetA, OnGet onGetB,
                                       Types types, int start);
    // Fills every shown item again with its own index; the type list is not re-read.
    void Refresh();
    void MoveTo(int index);

    engine::Json prefab_a;
    float height_a = 100;
    engine::Json prefab_b;
    float height_b = 100;

protected:
    float HeightOf(int type) const override { return type == 0 ? height_a : height_b; }
    Pool* PoolOf(int type) override { return type == 0 ? poolA_.get() : poolB_.get(); }
    float VelocityThreshold() const override { return 20; }
    bool FillsGaps() const override { return false; }

private:
    std::unique_ptr<Pool> poolA_;
    std::unique_ptr<Pool> poolB_;
};

}  // namespace game
