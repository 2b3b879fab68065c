/*
 * Shows a long list through a small ring of slots, grouped in rows and reused as the content
 * scrolls. Init sizes the pool, adjusts the slots, lays out the content and jumps to the starting
 * row. From then on late_update compares the scroll offset with the last frame's and moves rows
 * from one end of the ring to the other. Show records the index of every slot it handles, hidden
 * or not, and recycling reads those indices to find the first and last rows.
 */
#include "ui/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/rect_transform.h"

namespace game {

namespace {

// Below this speed the drift is damped away; above the other it recycles.
constexpr float kDampSpeed = 15;
constexpr float kRecycleSpeed = 2;

// Rounds up so that a part-filled last row counts: 10 entries in 3 columns give (10 + 2) / 3 = 4
// rows.
int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}

}  // namespace

int RecycleDirection(float offset, float lastOffset, float velocityTowardsHigher) {
    if (offset > lastOffset)
        return 1;
    if (offset < lastOffset)
        return -1;
    if (std::abs(velocityTowardsHigher) <= kRecycleSpeed)
        return 0;
    return velocityTowardsHigher > 0 ? 1 : -1;
}

// Copies the settings only. Slots, pool, the onInit callback and initialized_ start at their
// defaults, so a copy needs its own Init.
InfiniteListGrid::InfiniteListGrid(const InfiniteListGrid& other)
    : Component(other),
      itemPrefab(other.itemPrefab),
      itemSize(other.itemSize),
      itemSpacing(other.itemSpacing),
      paddingTop(other.paddingTop),
      paddingBottom(other.paddingBottom),
      reverse(other.reverse),
      horizontal_(other.horizontal_) {}

engine::ScrollRect* InfiniteListGrid::ScrollRect() const {
    return object().get_component<engine::ScrollRect>();
}

engine::RectTransform* InfiniteListGrid::ViewPort() const {
    engine::ScrollRect* scroll = ScrollRect();
    return scroll ? scroll->viewport() : nullptr;
}

engine::RectTransform* InfiniteListGrid::Content() const {
    engine::ScrollRect* scroll = ScrollRect();
    return scroll ? scroll->content() : nullptr;
}

float InfiniteListGrid::Advance() const {
    // Vertical rows go down from the top; horizontal columns go right from the left.
    const float forward = horizontal_ ? 1.0f : -1.0f;
    return reverse ? -forward : forward;
}

// Each row brings one spacing, but none follows the last: 4 rows of 200 with spacing 10 take 4 *
// 210 - 10 = 830, plus the paddings.
float InfiniteListGrid::CalcContentSize() const {
    return Main(cellStep_) * static_cast<float>(totalRows_) - Main(itemSpacing) + paddingTop +
           paddingBottom;
}

void InfiniteListGrid::SetUp(const Create& create) {
    engine::ScrollRect* scroll = ScrollRect();
    scroll->horizontal = horizontal_;
    scroll->vertical = !horizontal_;
    viewSize_ = ViewPort()->rect().size();
    // A viewport without a size falls back on the rect of the list's own object.
    if (viewSize_.x == 0 && viewSize_.y == 0) {
        if (const auto* own = engine::RectTransform::of(object()))
            viewSize_ = own->rect().size();
    }
    cellStep_ = itemSize + itemSpacing;
    // A view narrower than one item still shows one column.
    columns_ = 1;
    // The first column needs only its own width, each further one a whole step: a view 650 across
    // with items of 200 and spacing 10 gives int(450 / 210) + 1 = 3.
    if (Cross(cellStep_) > 0)
        columns_ = std::max(
            1, static_cast<int>((Cross(viewSize_) - Cross(itemSize)) / Cross(cellStep_)) + 1);
    const float step = Main(cellStep_);
    const int n = step > 0 ? static_cast<int>(std::floor(Main(viewSize_) / step)) : 0;
    // If more than a spacing is left over, rows can be cut at both ends of the view at once, which
    // takes two extra: a view of 1000 with step 210 holds 4, leaves 160 and gets 6. A view of 850
    // leaves just the spacing of 10, and 5 rows cover it.
    poolRows_ = Main(viewSize_) - static_cast<float>(n) * step > Main(itemSpacing) ? n + 2 : n + 1;
    poolSize_ = columns_ * poolRows_;
    if (!itemPool_) {
        items_.reserve(static_cast<std::size_t>(poolSize_));
        itemRects_.reserve(static_cast<std::size_t>(poolSize_));
        itemPool_ = std::make_unique<ListItemPool<IInfiniteListItem>>(
            poolSize_, *Content(), itemPrefab, create, nullptr,
            [](IInfiniteListItem& item) { item.SetVisible(false); });
    }
}

void InfiniteListGrid::AdjustSlots() {
    while (static_cast<int>(items_.size()) > liveCount_) {
        // Surplus slots go back in slot order.
        itemPool_->Release(items_[static_cast<std::size_t>(liveCount_)]);
        items_.erase(items_.begin() + liveCount_);
        itemRects_.erase(itemRects_.begin() + liveCount_);
    }
    while (static_cast<int>(items_.size()) < liveCount_) {
        IInfiniteListItem* item = itemPool_->Get();
        if (!item)
            break;
        items_.push_back(item);
        itemRects_.push_back(&item->GetRect());
    }
    // When the pool gives no item the list carries on with the slots it has, so the count is read
    // back before the rows are derived. The -1 marks a slot without an index, which Refresh skips.
    liveCount_ = static_cast<int>(items_.size());
    liveRows_ = CeilDiv(liveCount_, columns_);
    slotIndex_.assign(items_.size(), -1);
}

void InfiniteListGrid::LayOutContent() {
    engine::RectTransform* content = Content();
    const engine::Vec2 contentAnchor = horizontal_ ? engine::Vec2{reverse ? 1.0f : 0.0f, 0.5f}
                                                   : engine::Vec2{0.5f, reverse ? 0.0f : 1.0f};
    // Anchors and pivot sit on the edge where index 0 starts, so the content's position is zero at
    // the start of the list.
    content->set_anchors(contentAnchor, contentAnchor);
    content->set_pivot(contentAnchor);
    content->set_size_delta(Make(CalcContentSize(), Cross(viewSize_)));
    const engine::Vec2 itemAnchor = horizontal_ ? engine::Vec2{reverse ? 1.0f : 0.0f, 1.0f}
                                                : engine::Vec2{0.0f, reverse ? 0.0f : 1.0f};
    for (engine::RectTransform* rect : itemRects_) {
        rect->set_anchors(itemAnchor, itemAnchor);
        rect->set_pivot(itemAnchor);
        rect->set_size_delta(itemSize);
    }
}

InfiniteListGrid::Items& InfiniteListGrid::Init(Create create, int count, int start) {
    if (!ScrollRect() || !Content() || !ViewPort()) {
        DebugTool::LogError(DebugTag::UI, "list view needs a scroll view with a content");
        return items_;
    }
    // Must come first: the row and live counts below depend on its columns and pool size.
    SetUp(create);
    totalCount_ = std::max(0, count);
    totalRows_ = CeilDiv(totalCount_, columns_);
    liveCount_ = std::min(totalCount_, poolSize_);
    AdjustSlots();
    if (onInit_) {
        for (IInfiniteListItem* item : items_)
            onInit_(*item);
    }
    LayOutContent();
    JumpToRow(std::max(0, start) / columns_);
    initialized_ = true;
    return items_;
}

void InfiniteListGrid::PlaceSlot(int slot, int row, int column) {
    const float main = paddingTop + Main(cellStep_) * static_cast<float>(row);
    const float usedCross = Cross(cellStep_) * static_cast<float>(columns_) - Cross(itemSpacing);
    // Centres the columns: three with step 210 and spacing 10 use 620 of 650, so they start at 15,
    // 225 and 435.
    const float cross0 = (Cross(viewSize_) - usedCross) * 0.5f;
    float cross = cross0 + Cross(cellStep_) * static_cast<float>(column);
    // Columns of a horizontal list stack downwards from the top.
    if (horizontal_)
        cross = -cross;
    itemRects_[static_cast<std::size_t>(slot)]->set_anchored_position(
        Make(Advance() * main, cross));
}

void InfiniteListGrid::Show(int slot, int index, bool showFirst) {
    IInfiniteListItem& item = *items_[static_cast<std::size_t>(slot)];
    slotIndex_[static_cast<std::size_t>(slot)] = index;
    // Slots past the last entry stay in the grid but hidden: 10 entries in 3 columns end in a row
    // with indices 9, 10 and 11, of which only 9 is filled.
    if (index >= totalCount_) {
        item.SetVisible(false);
    } else if (showFirst) {
        item.SetVisible(true);
        item.SetIndex(index);
    } else {
        item.SetIndex(index);
        item.SetVisible(true);
    }
}

void InfiniteListGrid::JumpToRow(int row) {
    engine::RectTransform* content = Content();
    const float size = CalcContentSize();
    const float view = Main(viewSize_);
    int first = 0;
    float offset = 0;
    if (size > view) {
        first = std::clamp(row, 0, std::max(0, totalRows_ - 1));
        // Row 0 of a vertical list keeps its top padding in view; a horizontal list starts just
        // past the padding.
        offset = (first == 0 && !horizontal_)
                     ? 0
                     : paddingTop + Main(cellStep_) * static_cast<float>(first);
        // Stops at the end of the content. With 10 rows of step 210 the size is 2090; in a view of
        // 500 with 4 live rows, row 9 asks for 1890 but gets 1590, and the slots start at row 6.
        if (offset > size - view) {
            offset = size - view;
            first = std::max(0, totalRows_ - liveRows_);
        }
    }
    // The content moves against the way the rows advance.
    const engine::Vec2 now = content->anchored_position();
    const float position = -Advance() * offset;
    content->set_anchored_position(horizontal_ ? engine::Vec2{position, now.y}
                                               : engine::Vec2{now.x, position});
    // A jump puts the slots back in index order, so the ring starts over. Head and tail count slot
    // rows, not single slots.
    headSlot_ = 0;
    tailSlot_ = std::max(0, liveRows_ - 1);
    for (int k = 0; k < liveCount_; ++k)
        PlaceSlot(k, first + k / columns_, k % columns_);
    for (int k = 0; k < liveCount_; ++k)
        Show(k, first * columns_ + k, true);
    // Stored so that late_update does not take this jump for scrolling.
    lastOffset_ = ScrollOffset();
}

void InfiniteListGrid::MoveToRow(int index) {
    if (!initialized_)
        return;
    JumpToRow(std::max(0, index) / columns_);
}

void InfiniteListGrid::Refresh() {
    for (std::size_t k = 0; k < items_.size(); ++k) {
        if (slotIndex_[k] >= 0 && slotIndex_[k] < totalCount_)
            items_[k]->SetIndex(slotIndex_[k]);
    }
}

// Grows towards higher indices in every layout: a top-down list has Advance -1 and content y 420
// gives 420, while a left-to-right list has Advance 1 and content x -420 gives the same.
float InfiniteListGrid::ScrollOffset() const {
    const engine::Vec2 position = Content()->anchored_position();
    return -Advance() * Main(position);
}

float InfiniteListGrid::Leading(int row) const {
    return paddingTop + Main(cellStep_) * static_cast<float>(row);
}

// Leaves out the spacing after the row: with items of 200, spacing 10 and no padding, row 1 runs
// from 210 to 410.
float InfiniteListGrid::Trailing(int row) const {
    return paddingTop + Main(itemSize) * static_cast<float>(row + 1) +
           Main(itemSpacing) * static_cast<float>(row);
}

int InfiniteListGrid::SlotsInRow(int slotRow) const {
    return std::min(columns_, liveCount_ - slotRow * columns_);
}

// Moves the head row behind the tail once it lies wholly before the view. It loops because one
// frame's scroll can pass several rows.
void InfiniteListGrid::RecycleTowardsHigher(bool showFirst) {
    const float p = ScrollOffset();
    while (true) {
        const int headRow = SlotIndex(headSlot_ * columns_) / columns_;
        if (!(p > Trailing(headRow)))
            return;
        const int tailFirst = SlotIndex(tailSlot_ * columns_);
        // The tail already shows the last row. With 10 entries in 3 columns, a tail starting at 6
        // goes on (6 < 7) and one starting at 9 stops.
        if (tailFirst >= totalCount_ - columns_)
            return;
        const int row = tailFirst / columns_ + 1;
        for (int j = 0; j < SlotsInRow(headSlot_); ++j) {
            const int slot = headSlot_ * columns_ + j;
            PlaceSlot(slot, row, j);
            Show(slot, tailFirst + columns_ + j, showFirst);
        }
        // Only the two markers turn; the slots keep their places in items_.
        tailSlot_ = headSlot_;
        headSlot_ = (headSlot_ + 1) % liveRows_;
    }
}

void InfiniteListGrid::RecycleTowardsLower(bool showFirst) {
    const float p = ScrollOffset();
    while (true) {
        const int tailRow = SlotIndex(tailSlot_ * columns_) / columns_;
        // The tail row moves only when it starts beyond the far edge of the view.
        if (!(p < Leading(tailRow) - Main(viewSize_)))
            return;
        const int headFirst = SlotIndex(headSlot_ * columns_);
        if (headFirst < columns_)
            return;
        const int row = headFirst / columns_ - 1;
        for (int j = 0; j < SlotsInRow(tailSlot_); ++j) {
            const int slot = tailSlot_ * columns_ + j;
            PlaceSlot(slot, row, j);
            Show(slot, headFirst - columns_ + j, showFirst);
        }
        headSlot_ = tailSlot_;
        // Steps back one row without going negative: with 6 live rows, 0 becomes 5.
        tailSlot_ = (tailSlot_ + liveRows_ - 1) % liveRows_;
    }
}

void InfiniteListGrid::late_update() {
    engine::ScrollRect* scroll = ScrollRect();
    if (!initialized_ || !scroll || !Content())
        return;
    const engine::Vec2 velocity = scroll->velocity();
    const float v = horizontal_ ? velocity.x : velocity.y;
    if (std::abs(v) < kDampSpeed)
        scroll->set_velocity(velocity * 0.5f);
    const float offset = ScrollOffset();
    // The content moves against the rows: its speed towards higher indices.
    const int direction = RecycleDirection(offset, lastOffset_, -Advance() * v);
    lastOffset_ = offset;
    // Recycling takes remainders by liveRows_, which is zero when nothing is live.
    if (direction == 0 || liveCount_ == 0)
        return;
    // A vertical list fills a slot before showing it when the content moves down.
    const bool showFirst = horizontal_ || v > 0;
    if (direction > 0)
        RecycleTowardsHigher(showFirst);
    else
        RecycleTowardsLower(showFirst);
}

}  // namespace game
