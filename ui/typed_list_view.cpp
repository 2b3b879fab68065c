/*
 * Shows a long vertical list of entries of different heights with only enough items to cover the
 * view. SetUp measures the viewport, then a rebuild sizes the content, clamps the start entry,
 * takes items from per-type pools and places them. After that, each late update compares the
 * content's offset with the last one and moves items from the edge they left to the other one. The
 * deque of live items stays in entry order, and a map gives the entry each item stands for; both
 * must change together. Positions are negative downwards from the content's top.
 */
#include "ui/typed_list_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/object.h"
#include "engine/rect_transform.h"
#include "ui/list_view.h"

namespace game {

RelativeBounds RelativeBoundsUtil::CalcRelativeBounds(const engine::RectTransform& root,
                                                      const engine::RectTransform& child) {
    // Starts inverted, so the first corner replaces both limits. Corners at y -300 and -100 give a
    // centre of -200 and an extent of 100.
    engine::Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    engine::Vec2 hi{-lo.x, -lo.y};
    for (engine::Vec2 corner : child.world_corners()) {
        const engine::Vec2 p = root.world_to_local(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    RelativeBounds box;
    box.center = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, 0};
    box.extents = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0};
    return box;
}

// Copies the paddings only: live items, their indices and the entry types belong to the source's
// content, so a copy has to be initialised itself.
template <typename Item>
TypedListCore<Item>::TypedListCore(const TypedListCore& other)
    : engine::Component(other), paddingTop(other.paddingTop), paddingBottom(other.paddingBottom) {}

template <typename Item>
engine::ScrollRect* TypedListCore<Item>::ScrollRect() const {
    return this->object().template get_component<engine::ScrollRect>();
}

template <typename Item>
engine::RectTransform* TypedListCore<Item>::ViewPort() const {
    engine::ScrollRect* scroll = ScrollRect();
    return scroll ? scroll->viewport() : nullptr;
}

template <typename Item>
engine::RectTransform* TypedListCore<Item>::Content() const {
    engine::ScrollRect* scroll = ScrollRect();
    return scroll ? scroll->content() : nullptr;
}

template <typename Item>
void TypedListCore<Item>::SetScrollMovementType(engine::ScrollMovementType type) {
    if (engine::ScrollRect* scroll = ScrollRect())
        scroll->movement_type = type;
}

// Gives -1 for an item that is not live.
template <typename Item>
int TypedListCore<Item>::IndexOf(const Item* item) const {
    auto found = indices_.find(item);
    return found == indices_.end() ? -1 : found->second;
}

// Gives type 0 when there are no types or the index is out of range, so callers that need a real
// entry check the index first.
template <typename Item>
int TypedListCore<Item>::TypeAt(int index) const {
    return itemTypes_ && index >= 0 && index < static_cast<int>(itemTypes_->size())
               ? (*itemTypes_)[static_cast<std::size_t>(index)]
               : 0;
}

template <typename Item>
float TypedListCore<Item>::HeightOfItem(const Item* item) const {
    return HeightOf(item->GetItemType());
}

// Has to succeed before anything is laid out, since the view size and edges used everywhere below
// are set here.
template <typename Item>
bool TypedListCore<Item>::SetUp() {
    engine::ScrollRect* scroll = ScrollRect();
    if (!scroll || !Content() || !ViewPort()) {
        DebugTool::LogError(DebugTag::UI, "typed list needs a scroll view with a content");
        return false;
    }
    scroll->horizontal = false;
    scroll->vertical = true;
    const engine::Rect view = ViewPort()->rect();
    viewSize_ = view.size();
    // A viewport that measures nothing yet is replaced by the list's own rectangle for the size.
    if (viewSize_.x == 0 && viewSize_.y == 0) {
        if (const auto* own = engine::RectTransform::of(this->object()))
            viewSize_ = own->rect().size();
    }
    // Edges in the viewport's own space, the same space Top and Bottom use: y -800 with height 800
    // gives a top of 0 and a bottom of -800.
    viewTop_ = view.y + view.height;
    viewBottom_ = view.y;
    return true;
}

template <typename Item>
float TypedListCore<Item>::CalcContentSize() const {
    float sum = paddingTop + paddingBottom;
    for (int i = 0; i < totalCount_; ++i)
        sum += HeightOf(TypeAt(i));
    return sum;
}

template <typename Item>
void TypedListCore<Item>::LayOutContent() {
    engine::RectTransform* content = Content();
    // Anchored and pivoted at the top, so an offset of 0 shows the list's start and a growing
    // offset scrolls towards its end.
    content->set_anchors({0.5f, 1}, {0.5f, 1});
    content->set_pivot({0.5f, 1});
    content->set_size_delta({viewSize_.x, CalcContentSize()});
}

// Ties an item to an entry. An index past the end keeps the item live but hidden and skips
// SetIndex, as there is no entry to show.
template <typename Item>
void TypedListCore<Item>::ShowAt(Item* item, int index) {
    indices_[item] = index;
    if (index >= totalCount_) {
        item->SetVisible(false);
        hiddenItems_.insert(item);
    } else {
        item->SetVisible(true);
        item->SetIndex(index);
        hiddenItems_.erase(item);
    }
}

template <typename Item>
Item* TypedListCore<Item>::Take(int index) {
    Pool* pool = PoolOf(TypeAt(index));
    Item* item = pool ? pool->Get() : nullptr;
    if (!item)
        DebugTool::LogErrorFormat(DebugTag::UI, "typed list has no item for type {0}",
                                  TypeAt(index));
    return item;
}

// The caller takes the item out of the deque. The pool is chosen by the item's own type, not by
// its entry's, so this still works when the entry types have already been replaced.
template <typename Item>
void TypedListCore<Item>::Release(Item* item) {
    indices_.erase(item);
    hiddenItems_.erase(item);
    if (Pool* pool = PoolOf(item->GetItemType()))
        pool->Release(item);
    else
        item->SetVisible(false);
}

template <typename Item>
void TypedListCore<Item>::ReleaseAll() {
    while (liveItems_.Count() > 0)
        Release(liveItems_.PopFront());
    liveItems_.Clear();
}

// Finds the last entry the list may start at and limits the start to it. Heights are added from
// the end until they exceed the view, and the entry before that is the limit: with 10 entries of
// 100 and a view of 350, entries 9 to 6 make 400, so the limit is 5 and a start of 8 becomes 5.
// When the entries do not exceed the view, the limit stays -1 and the result is 0.
template <typename Item>
int TypedListCore<Item>::ClampStart(int start) {
    const float view = viewTop_ - viewBottom_;
    float sum = 0;
    bool exceeded = false;
    maxStart_ = -1;
    for (int i = totalCount_ - 1; i >= 0; --i) {
        if (exceeded) {
            maxStart_ = i;
            break;
        }
        sum += HeightOf(TypeAt(i));
        exceeded = sum > view;
    }
    return std::max(0, std::min(start, maxStart_));
}

// Takes items until their heights exceed the view, then one spare: with heights of 100, a view of
// 350 and start 0, entries 0 to 3 make 400 and entry 4 is the spare. The items are neither placed
// nor shown until JumpTo runs.
template <typename Item>
void TypedListCore<Item>::Fill(int start) {
    const float view = viewTop_ - viewBottom_;
    float sum = 0;
    bool exceeded = false;
    for (int index = start; index < totalCount_; ++index) {
        Item* item = Take(index);
        if (!item)
            return;
        liveItems_.PushBack(item);
        indices_[item] = index;
        if (exceeded)
            return;
        sum += HeightOf(TypeAt(index));
        exceeded = sum > view;
    }
}

// Places the live items one below another and numbers them from the first entry on. It relies on
// maxStart_ from ClampStart and on Fill having begun at the same entry, otherwise items would show
// the wrong entries.
template <typename Item>
void TypedListCore<Item>::JumpTo(int index, bool moveContent) {
    const int a = std::min(maxStart_, index);
    int first = 0;
    float top = paddingTop;
    if (CalcContentSize() > viewSize_.y) {
        first = std::max(a, 0);
        for (int i = 0; i < first; ++i)
            top += HeightOf(TypeAt(i));
    }
    if (moveContent) {
        engine::RectTransform* content = Content();
        // The top padding is scrolled past except at the first entry. With padding 20 and heights
        // of 100, entry 3 gives an offset of 320, while entry 0 gives 0 and keeps the padding in
        // view.
        const float y = first == 0 ? top - paddingTop : top;
        content->set_anchored_position({content->anchored_position().x, y});
    }
    float running = top;
    std::vector<Item*> order;
    for (auto it = liveItems_.GetEnumerator(); it.MoveNext();)
        order.push_back(it.Current());
    for (Item* item : order) {
        Place(item, -running);
        running += HeightOfItem(item);
    }
    for (std::size_t k = 0; k < order.size(); ++k)
        ShowAt(order[k], first + static_cast<int>(k));
    // Records the new offset, so the next late update does not take the jump for scrolling.
    lastOffset_ = Content()->anchored_position().y;
}

// The types and count come first because the content size and the clamp are worked out from them.
// Old items go back before Fill, so the pools can hand them out again.
template <typename Item>
Deque<Item*>& TypedListCore<Item>::Rebuild(const Types& types, int start) {
    itemTypes_ = types;
    totalCount_ = types ? static_cast<int>(types->size()) : 0;
    LayOutContent();
    ReleaseAll();
    start = ClampStart(start);
    Fill(start);
    JumpTo(start, true);
    initialized_ = true;
    return liveItems_;
}

template <typename Item>
void TypedListCore<Item>::Rejump(int index) {
    ReleaseAll();
    const int start = ClampStart(index);
    Fill(start);
    JumpTo(start, true);
}

// Reads the number of entries again and rebuilds the items while leaving the scroll offset where
// it is.
template <typename Item>
void TypedListCore<Item>::RefreshAll() {
    totalCount_ = itemTypes_ ? static_cast<int>(itemTypes_->size()) : 0;
    Content()->set_size_delta({Content()->size_delta().x, CalcContentSize()});
    ReleaseAll();
    int start = FirstIndexAt(Content()->anchored_position().y);
    start = ClampStart(start);
    Fill(start);
    JumpTo(start, false);
    initialized_ = true;
    // FirstIndexAt starts one entry early, so the front item may lie above the view; this pass
    // moves it on and fills a gap at the bottom.
    if (liveItems_.Count() > 0)
        DownwardPass();
}

// Returns the entry before the one at the offset, as a margin: with heights of 100 and an offset
// of 250, the sum first passes it at entry 2, so the result is 1. The top padding is not counted.
// An offset past the end gives the last entry, and an empty list gives 0.
template <typename Item>
int TypedListCore<Item>::FirstIndexAt(float offset) const {
    float sum = 0;
    for (int i = 0; i < totalCount_; ++i) {
        sum += HeightOf(TypeAt(i));
        if (sum > offset)
            return i == 0 ? 0 : i - 1;
    }
    return std::max(0, totalCount_ - 1);
}

template <typename Item>
float TypedListCore<Item>::Top(Item* item) const {
    return RelativeBoundsUtil::CalcRelativeBounds(*ViewPort(), item->GetRect()).Top();
}

template <typename Item>
float TypedListCore<Item>::Bottom(Item* item) const {
    return RelativeBoundsUtil::CalcRelativeBounds(*ViewPort(), item->GetRect()).Bottom();
}

template <typename Item>
float TypedListCore<Item>::PositionOf(Item* item) const {
    return item->GetRect().anchored_position().y;
}

template <typename Item>
void TypedListCore<Item>::Place(Item* item, float y) {
    item->GetRect().set_anchored_position({0, y});
}

// Adds entries below the last item while that item ends above the view's bottom edge; atLeastOne
// forces the first one regardless. Needs a live item to continue from.
template <typename Item>
void TypedListCore<Item>::AppendBack(bool atLeastOne) {
    Item* back = liveItems_.PeekBack();
    int i = IndexOf(back);
    while ((atLeastOne || Bottom(back) > viewBottom_) && i + 1 < totalCount_) {
        atLeastOne = false;
        Item* item = Take(i + 1);
        if (!item)
            return;
        ShowAt(item, i + 1);
        // An item's position is its top edge, so the next one lies a back item's height lower:
        // -400 with height 100 gives -500.
        Place(item, PositionOf(back) - HeightOfItem(back));
        liveItems_.PushBack(item);
        back = item;
        ++i;
    }
}

// Mirror of AppendBack at the upper edge.
template <typename Item>
void TypedListCore<Item>::PrependFront(bool atLeastOne) {
    Item* front = liveItems_.PeekFront();
    int i = IndexOf(front);
    while (i - 1 >= 0 && (atLeastOne || Top(front) < viewTop_)) {
        atLeastOne = false;
        Item* item = Take(i - 1);
        if (!item)
            return;
        ShowAt(item, i - 1);
        // Uses the new item's height, not the front's, because the position is the top edge: above
        // a front at -400, an item 150 high goes to -250.
        Place(item, PositionOf(front) + HeightOfItem(item));
        liveItems_.PushFront(item);
        front = item;
        --i;
    }
}

// Handles scrolling towards the end: items that have left over the top edge are reused for the
// entries after the last one. Needs at least one live item.
template <typename Item>
void TypedListCore<Item>::DownwardPass() {
    do {
        Item* front = liveItems_.PeekFront();
        Item* back = liveItems_.PeekBack();
        if (!(Bottom(front) > viewTop_)) {
            // The two-type design leaves this gap open until the top item goes; it shows
            // as blank space, so both lists fill it.
            if (Bottom(back) > viewBottom_ && IndexOf(back) < totalCount_ - 1)
                AppendBack(false);
            return;
        }
        const int backIndex = IndexOf(back);
        // Stops at the last entry. At least two items are required so that one remains as the
        // anchor for placing the next.
        if (backIndex >= totalCount_ - 1 || liveItems_.Count() < 2)
            return;
        // Moves go on while the front item is out of view: stopping after one per frame
        // would leave a fling faster than an entry per frame showing blank space at rest.
        if (TypeAt(backIndex + 1) == front->GetItemType()) {
            // The item already has the type needed, so it moves straight to the back without a
            // trip through the pool. Its place is computed while the old back is still at hand.
            Place(front, PositionOf(back) - HeightOfItem(back));
            liveItems_.PopFront();
            liveItems_.PushBack(front);
            ShowAt(front, backIndex + 1);
            continue;
        }
        Release(liveItems_.PopFront());
        // The next entry has another type, so the front item goes to its pool. If FillsGaps is
        // false, one entry is added even when no gap is open yet.
        AppendBack(!FillsGaps());
    } while (liveItems_.Count() > 0 && IndexOf(liveItems_.PeekFront()) > 0);
}

// Mirror of DownwardPass for scrolling towards the start: items below the bottom edge move above
// the front one.
template <typename Item>
void TypedListCore<Item>::UpwardPass() {
    do {
        Item* back = liveItems_.PeekBack();
        Item* front = liveItems_.PeekFront();
        if (!(Top(back) < viewBottom_)) {
            if (Top(front) < viewTop_ && IndexOf(front) > 0)
                PrependFront(false);
            return;
        }
        const int frontIndex = IndexOf(front);
        if (frontIndex <= 0 || liveItems_.Count() < 2)
            return;
        if (TypeAt(frontIndex - 1) == back->GetItemType()) {
            Place(back, PositionOf(front) + HeightOfItem(back));
            liveItems_.PopBack();
            liveItems_.PushFront(back);
            ShowAt(back, frontIndex - 1);
            continue;
        }
        Release(liveItems_.PopBack());
        PrependFront(!FillsGaps());
    } while (liveItems_.Count() > 0 && IndexOf(liveItems_.PeekBack()) < totalCount_ - 1);
}

template <typename Item>
void TypedListCore<Item>::late_update() {
    engine::ScrollRect* scroll = ScrollRect();
    if (!initialized_ || !scroll || !Content())
        return;
    const engine::Vec2 velocity = scroll->velocity();
    // Slow scrolling is halved on every late update, so it dies out quickly. The direction below
    // still uses the velocity read before halving.
    if (std::abs(velocity.y) < VelocityThreshold())
        scroll->set_velocity(velocity * 0.5f);
    const float offset = Content()->anchored_position().y;
    const int direction = RecycleDirection(offset, lastOffset_, velocity.y);
    // Stored even when nothing is recycled, so the next comparison covers one frame's movement
    // only.
    lastOffset_ = offset;
    if (direction == 0 || liveItems_.Count() == 0)
        return;
    if (direction > 0)
        DownwardPass();
    else
        UpwardPass();
}

// The member templates are defined in this source file, so a list over another item type has to be
// instantiated here to link.
template class TypedListCore<IInfiniteListItemN>;
template class TypedListCore<IInfiniteListItemTwo>;

namespace {

// The typed lists hang their items from the top edge (horizontal anchoring kept).
template <typename Item, typename Create>
std::function<Item*(engine::Object&)> TopAnchored(Create create) {
    return [create = std::move(create)](engine::Object& instance) -> Item* {
        Item* item = create ? create(instance) : nullptr;
        if (item) {
            engine::RectTransform& rect = item->GetRect();
            // With the vertical anchor and pivot at 1, an item's anchored y is its top edge, which
            // the placing arithmetic of the core depends on.
            rect.set_anchor_min({rect.anchor_min().x, 1});
            rect.set_anchor_max({rect.anchor_max().x, 1});
            rect.set_pivot({rect.pivot().x, 1});
        }
        return item;
    };
}

template <typename Item>
void HideOnRelease(Item& item) {
    item.SetVisible(false);
}

}  // namespace

// Copies the settings but not the pools, which are bound to the source's content.
InfiniteListV_N::InfiniteListV_N(const InfiniteListV_N& other)
    : Cloneable(other),
      prefabs(other.prefabs),
      heights(other.heights),
      velocityThreshold(other.velocityThreshold) {}

// A type without a height counts as 0 and so adds nothing to the content size.
float InfiniteListV_N::HeightOf(int type) const {
    return type >= 0 && type < static_cast<int>(heights.size())
               ? heights[static_cast<std::size_t>(type)]
               : 0;
}

InfiniteListV_N::Pool* InfiniteListV_N::PoolOf(int type) {
    auto found = pools_.find(type);
    return found == pools_.end() ? nullptr : found->second.get();
}

// Pools are made on the first successful call only; later calls change the types and the start but
// ignore infos. Without a usable scroll view, the live items are returned unchanged.
Deque<IInfiniteListItemN*>& InfiniteListV_N::Init(const std::vector<InfiniteNItemInfo>& infos,
                                                  Types types, int start) {
    if (!SetUp())
        return LiveItems();
    if (!poolsMade_) {
        poolsMade_ = true;
        // Room for each entry plus four: 20 types give 24. The number is fixed by the first call,
        // even if later lists are longer.
        const int capacity = (types ? static_cast<int>(types->size()) : 0) + 4;
        for (const InfiniteNItemInfo& info : infos) {
            const std::size_t t = static_cast<std::size_t>(info.itemType);
            // A type with no prefab gets an empty Json; a negative type does too, because the cast
            // turns it into a huge index.
            engine::Json prefab = t < prefabs.size() ? prefabs[t] : engine::Json();
            pools_[info.itemType] =
                std::make_unique<Pool>(capacity, *Content(), std::move(prefab),
                                       TopAnchored<IInfiniteListItemN>(info.create), info.onGet,
                                       HideOnRelease<IInfiniteListItemN>);
        }
    }
    return Rebuild(types, start);
}

// The argument has no effect, and a call before Init does nothing.
void InfiniteListV_N::Refresh(bool) {
    if (initialized_)
        RefreshAll();
}

void InfiniteListV_N::MoveTo(int index) {
    if (initialized_)
        Rejump(index);
}

InfiniteListV_Two::InfiniteListV_Two(const InfiniteListV_Two& other)
    : Cloneable(other),
      prefab_a(other.prefab_a),
      height_a(other.height_a),
      prefab_b(other.prefab_b),
      height_b(other.height_b) {}

Deque<IInfiniteListItemTwo*>& InfiniteListV_Two::Init(Create createA, Create createB, OnGet onGetA,
                                                      OnGet onGetB, Types types, int start) {
    if (!SetUp())
        return LiveItems();
    // The first pool stands for both, so later calls ignore the create and get callbacks they are
    // given.
    if (!poolA_) {
        const int capacity = (types ? static_cast<int>(types->size()) : 0) + 4;
        poolA_ = std::make_unique<Pool>(capacity, *Content(), prefab_a,
                                        TopAnchored<IInfiniteListItemTwo>(std::move(createA)),
                                        std::move(onGetA), HideOnRelease<IInfiniteListItemTwo>);
        poolB_ = std::make_unique<Pool>(capacity, *Content(), prefab_b,
                                        TopAnchored<IInfiniteListItemTwo>(std::move(createB)),
                                        std::move(onGetB), HideOnRelease<IInfiniteListItemTwo>);
    }
    return Rebuild(types, start);
}

// Only has the visible live items show their entries again; the entry count, heights and positions
// stay as they were.
void InfiniteListV_Two::Refresh() {
    for (auto it = LiveItems().GetEnumerator(); it.MoveNext();) {
        IInfiniteListItemTwo* item = it.Current();
        const int index = IndexOf(item);
        if (!IsItemHide(item) && index >= 0 && index < totalCount_)
            item->SetIndex(index);
    }
}

void InfiniteListV_Two::MoveTo(int index) {
    if (initialized_)
        Rejump(index);
}

}  // namespace game
