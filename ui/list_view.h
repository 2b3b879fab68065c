#pragma once
// Recycling grid lists: a long list of entries shown in a scroll view through as many item
// objects as fit in the view plus a row. As the content scrolls, the row of items that
// leaves the view on one side moves to the other side and is filled with another row's
// data. InfiniteListV scrolls vertically (index 0 at the top, or at the bottom with
// `reverse`); InfiniteListH is the same grid on its side (index 0 at the left, or at the
// right with `reverse`). Put the list on the scroll view's object.

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/json.h"
#include "engine/math2d.h"
#include "engine/scroll_rect.h"
#include "ui/list_item.h"

namespace game {

class InfiniteListGrid : public engine::Component {
public:
    using Create = std::function<IInfiniteListItem*(engine::Object& instance)>;
    using Items = std::vector<IInfiniteListItem*>;

    // Sets up for `count` entries, makes or releases slots, and jumps to the row of
    // `start`. Returns the live slots (the list's own vector). The pool keeps the create
    // function of the first call.
    Items& Init(Create create, int count, int start);
    // Run on every live slot at each later Init.
    void SetOnInit(std::function<void(IInfiniteListItem&)> onInit) { onInit_ = std::move(onInit); }
    // Fills every live slot again with its own index.
    void Refresh();
    // Jumps so that the row holding `index` is at the start of the view.
    void MoveToRow(int index);

    int TotalCount() const { return totalCount_; }
    engine::ScrollRect* ScrollRect() const;
    engine::RectTransform* ViewPort() const;
    engine::RectTransform* Content() const;
    virtual float CalcContentSize() const;

    // Slots alive at once, and the index each slot was last given (hidden ones too).
    int PoolSize() const { return poolSize_; }
    int SlotIndex(int slot) const { return slotIndex_[static_cast<std::size_t>(slot)]; }
    int Columns() const { return columns_; }

    // Settings.
    engine::Json itemPrefab;
    engine::Vec2 itemSize{200, 200};
    engine::Vec2 itemSpacing{0, 0};
    float paddingTop = 0;
    float paddingBottom = 0;
    bool reverse = false;

protected:
    explicit InfiniteListGrid(bool horizontal) : horizontal_(horizontal) {}
    InfiniteListGrid(const InfiniteListGrid& other);

    void late_update() override;

private:
    // Along the scrolling axis (main) and across it (cross).
    float Main(engine::Vec2 v) const { return horizontal_ ? v.x : v.y; }
    float Cross(engine::Vec2 v) const { return horizontal_ ? v.y : v.x; }
    engine::Vec2 Make(float main, float cross) const {
        return horizontal_ ? engine::Vec2{main, cross} : engine::Vec2{cross, main};
    }
    // +1 when the rows advance towards positive coordinates.
    float Advance() const;

    void SetUp(const Create& create);
    void AdjustSlots();
    void LayOutContent();
    void JumpToRow(int row);
    void PlaceSlot(int slot, int row, int column);
    void Show(int slot, int index, bool showFirst);
    float ScrollOffset() const;
    float Leading(int row) const;
    float Trailing(int row) const;
    void RecycleTowardsHigher(bool showFirst);
    void RecycleTowardsLower(bool showFirst);
    int SlotsInRow(int slotRow) const;

    bool horizontal_;
    engine::Vec2 viewSize_;
    engine::Vec2 cellStep_;
    int columns_ = 1;
    int poolRows_ = 0;
    int poolSize_ = 0;
    Items items_;
    std::vector<engine::RectTransform*> itemRects_;
    std::vector<int> slotIndex_;
    std::unique_ptr<ListItemPool<IInfiniteListItem>> itemPool_;
    int totalCount_ = 0;
    int totalRows_ = 0;
    int liveCount_ = 0;
    int liveRows_ = 0;
    int headSlot_ = 0;
    int tailSlot_ = 0;
    std::function<void(IInfiniteListItem&)> onInit_;
    bool initialized_ = false;
    float lastOffset_ = 0;
};

class InfiniteListV : public engine::Cloneable<InfiniteListV, InfiniteListGrid> {
public:
    InfiniteListV() : Cloneable(false) {}
};

class InfiniteListH : public engine::Cloneable<InfiniteListH, InfiniteListGrid> {
public:
    InfiniteListH() : Cloneable(true) {}
};

// The scroll offset a list follows, and which way it went since the last frame: the
// position's change when it moved (a jump, a slow drag), else the scroll view's velocity.
// 1 towards higher indices, -1 towards lower, 0 for no recycling.
int RecycleDirection(float offset, float lastOffset, float velocityTowardsHigher);

}  // namespace game
