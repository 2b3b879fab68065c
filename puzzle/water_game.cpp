/*
 * Holds one running puzzle and applies the player's moves to it. The level data builds the board,
 * extra bottles are appended behind it, and a pour then changes two bottles, releases locks,
 * records itself for undo, serves the bags and ends with a win test or a no-moves test. Bottles,
 * statistics, undo records and the bag queue change together, so the order of steps in a pour, a
 * restart or a load matters. Undo records name bottles by position, so a bottle's index has to
 * match its place in the list.
 */
#include "puzzle/water_game.h"

#include <algorithm>
#include <exception>

#include "framework/debug_tool.h"
#include "puzzle/board_rows.h"
#include "puzzle/model_hooks.h"

namespace game {
namespace {

struct Listener {
    int id = 0;
    WaterGame::GameWinListener callback;
};

struct GameWinEvent {
    std::vector<Listener> listeners;
    int nextId = 1;
};

// One event for the whole program, not one per game: a listener hears the wins of every WaterGame
// object.
GameWinEvent& GameWin() {
    static GameWinEvent event;
    return event;
}

// Sums amounts per colour in a small list searched from the front. A colour gets an entry even for
// amount 0, which Lookup reads the same as a missing one.
void AddTo(std::vector<std::pair<int, int>>& table, int colour, int amount) {
    for (auto& entry : table) {
        if (entry.first == colour) {
            entry.second += amount;
            return;
        }
    }
    table.emplace_back(colour, amount);
}

int Lookup(const std::vector<std::pair<int, int>>& table, int colour) {
    for (const auto& entry : table) {
        if (entry.first == colour)
            return entry.second;
    }
    return 0;
}

}  // namespace

WaterGame::WaterGame() {
    OpStack.RebuildFromSaved();
}

void WaterGame::SetupMainLevel(GameStartEntrance entrance, GamePlayMode playMode, int mainLevel,
                               std::string startType) {
    PlayMode = playMode;
    Entrance = entrance;
    Mode = GameMode::MainLevel;
    ExtraInfo.main_level = mainLevel;
    Stats.start_type = std::move(startType);
    Stats.time_limit = false;
}

// Replaces the level and resets flags, statistics and undo records even when the build fails; only
// the extra bottles, the extra bags and the completion rule are skipped then.
bool WaterGame::SetupLevel(const WaterLevelData& levelData, bool extraBottlesLocked) {
    LevelData = levelData;
    const bool built = LevelData->BuildGame(*this);
    IsWin = false;
    IsNoMoves = false;
    Stats.ResetForLevel();
    OpStack.Clear();
    HasPacked = false;
    if (!built)
        return false;
    const int extraCapacity = LevelData->empty_bottle_capacity;
    // Extra bottles go behind the level's own, and FindFirstAdBottle relies on that place. A
    // locked one has its full max_capacity but capacity 0, so it holds nothing until OpenAdBottle
    // raises the capacity.
    for (int i = 0; i < LevelData->adBottleCount; ++i)
        AppendExtraBottle(extraCapacity, extraBottlesLocked ? 0 : extraCapacity);
    // Two closed bag slots with no colour, at indices 2 and 3. RestoreAdBags starts at the same
    // index 2 after a restart.
    if (IsDeliverMode()) {
        Bags.emplace_back(2, -1, false);
        Bags.emplace_back(3, -1, false);
    }
    // Runs last so that the extra bottles just appended get the rule too.
    ApplyCanCompleteRule();
    return true;
}

// Colours an extra bottle is told to skip: one given colour in a special shape level, otherwise 0
// up to high_bottle_count - 1, so a count of 3 gives 0, 1 and 2. Levels without
// isHighImmovableGame skip none.
std::vector<int> WaterGame::ExtraBottleSkippedColors() const {
    std::vector<int> skipped;
    if (!LevelData || !LevelData->isHighImmovableGame)
        return skipped;
    if (LevelData->isSpecialShapeGame) {
        skipped.push_back(LevelData->specialSkippedColor);
    } else {
        for (int colour = 0; colour < LevelData->high_bottle_count; ++colour)
            skipped.push_back(colour);
    }
    return skipped;
}

void WaterGame::AppendExtraBottle(int max_capacity, int capacity) {
    BottleData bottle =
        BottleData::CreateEmpty(static_cast<int>(Bottles.size()), max_capacity, capacity);
    bottle.skippedColors = ExtraBottleSkippedColors();
    Bottles.push_back(std::move(bottle));
}

// Builds the same level again but keeps what was opened in the extra bottles and bags. The old
// lists are copied first because the build refills the board.
void WaterGame::Restart() {
    if (!LevelData) {
        DebugTool::LogError(DebugTag::GamePlay, "Restart without level data");
        return;
    }
    // Logged before ResetForReplay, while the step count still belongs to the attempt that ends;
    // the + 1 counts the restart now under way.
    ModelHooks::WaterPlayDot().LogEvent_Restart(*this, Stats.restart_times + 1,
                                                Stats.moveWaterStep);
    IsWin = false;
    IsNoMoves = false;
    HasPacked = false;
    Stats.ResetForReplay();
    OpStack.Clear();
    const std::vector<BottleData> oldBottles = Bottles;
    const std::vector<BagData> oldBags = Bags;
    if (!LevelData->BuildGame(*this))
        return;
    // Extra bottles come back as they were: an opened one stays open, also the
    // one a first level hands out open.
    for (size_t p = Bottles.size(); p < oldBottles.size(); ++p) {
        const BottleData& old = oldBottles[p];
        if (IsDeliverMode())
            AppendExtraBottle(old.max_capacity, old.capacity);
        else
            AppendExtraBottle(LevelData->empty_bottle_capacity, old.capacity);
    }
    if (IsDeliverMode())
        RestoreAdBags(oldBags);
    ApplyCanCompleteRule();
}

// In Special_E a bottle with max_capacity of 4 or less may not complete; in the other modes every
// bottle may. CheckWin depends on this, so it has to run again whenever bottles are built, added
// or loaded.
void WaterGame::ApplyCanCompleteRule() {
    const bool shortBottlesOnly = PlayMode == GamePlayMode::Special_E;
    for (auto& bottle : Bottles)
        bottle.SetCanComplete(!shortBottlesOnly || bottle.max_capacity > 4);
}

bool WaterGame::CanPour(const BottleData& target, const BottleData& source) const {
    if (!source.IsCanPourOut() || !target.IsCanPourIn())
        return false;
    return target.IsEmpty() || target.TopColor() == source.TopColor();
}

// Makes one move, or returns nothing and leaves the board as it is. The packs list is emptied
// first, so a refused pour never hands back the packs of an earlier one.
std::optional<PourData> WaterGame::TryPour(int source, int target, std::vector<PackData>& packs) {
    packs.clear();
    // A bottle poured into itself moves nothing; it is refused rather than
    // counted as a move with an undo record.
    if (!HasBottle(source) || !HasBottle(target) || source == target)
        return std::nullopt;
    BottleData& from = Bottles[source];
    BottleData& to = Bottles[target];
    if (!CanPour(to, from))
        return std::nullopt;
    if (IsFirstMainLevel())
        ModelHooks::NewPlayerFunnel().LogStep(NewPlayerFunnelStep::Click_Level_1_Bottle2);

    PourData pour;
    // Colour and counts are read before PourFrom, because from and to refer to the live bottles
    // and change with it.
    pour.pourColor = from.TopColor();
    pour.sourceCountBefore = from.TotalColorCount();
    pour.targetCountBefore = to.TotalColorCount();
    // Limited by the free space and by the run that may leave. With capacity 4, 3 units in the
    // target and a run of 2 in the source, 1 unit moves and 1 stays.
    pour.pourCount = std::min(to.capacity - to.TotalColorCount(), from.MovableTopCount());
    to.PourFrom(from, pour.pourCount);
    // Any mask bit, bit 31 included: the whole run now on top becomes visible.
    if (from.maskBit != 0)
        from.maskBit &= ~from.TopMaskBit();

    // Locks are released before the no-moves test below, since a bottle freed by this pour can be
    // what keeps the game going.
    const bool completed = to.IsComplete();
    if (completed)
        ReleaseLocks(to);
    Stats.moveWaterStep += 1;
    Stats.RecordPour(source, target);
    // Pushed before CollectPackData, which clears the stack once a bottle is packed. Pushed
    // afterwards, this record would let the player undo a pour whose bottle is already packed.
    OpStack.Push(
        WaterOperate(WaterOperateType::Pour, source, target, pour.pourCount, pour.pourColor));
    if (completed) {
        Stats.RecordCompletion();
        packs = CollectPackData();
    }

    IsWin = CheckWin();
    if (IsWin) {
        RaiseGameWin();
    } else {
        const bool noMoves = RunNoMovesTest();
        // Counts and logs only the change from playable to stuck, so further pours on a board that
        // stays stuck do not report the failure again.
        if (noMoves && !IsNoMoves) {
            Stats.noacts_times += 1;
            ModelHooks::WaterPlayDot().LogEvent_Fail(*this);
        }
        IsNoMoves = noMoves;
    }
    return pour;
}

void WaterGame::RaiseGameWin() {
    // A copy, so a listener may add or remove listeners while it runs.
    const std::vector<Listener> listeners = GameWin().listeners;
    for (const auto& listener : listeners) {
        // One failing listener must neither stop the others nor the disk write
        // that keeps the win.
        try {
            listener.callback(*this);
        } catch (const std::exception& e) {
            DebugTool::LogErrorFormat(DebugTag::GamePlay, "OnGameWin Invoke Error:{0}", e.what());
        } catch (...) {
            DebugTool::LogError(DebugTag::GamePlay, "OnGameWin Invoke Error:unknown exception");
        }
    }
    ModelHooks::SettingsFlush().Flush();
}

// Clears the colour lock on every bottle waiting for the completed colour, wherever it stands, and
// the neighbour lock only on the bottles left and right of the completed one in its row.
void WaterGame::ReleaseLocks(const BottleData& completed) {
    const int count = static_cast<int>(Bottles.size());
    const RowNeighbours near = GetRowNeighbours(count, GetRowKind(count, 5, 16), completed.index);
    const int colour = completed.TopColor();
    for (auto& bottle : Bottles) {
        if (bottle.unlockColorId == colour)
            bottle.isLimitUnlockColor = false;
        if (bottle.isRequireNeighborFinish &&
            (bottle.index == near.left || bottle.index == near.right))
            bottle.isRequireNeighborFinish = false;
    }
}

// Tells whether a record can be taken back on the present board: two different existing bottles,
// enough units in the target, room in the source, and the top units all of the recorded colour.
bool WaterGame::UndoFits(const WaterOperate& op) const {
    if (!HasBottle(op.bottle_idx_minus) || !HasBottle(op.bottle_idx_add) ||
        op.bottle_idx_minus == op.bottle_idx_add || op.change_count < 0)
        return false;
    const BottleData& target = Bottles[op.bottle_idx_add];
    const BottleData& source = Bottles[op.bottle_idx_minus];
    if (op.change_count > target.TotalColorCount())
        return false;
    if (source.TotalColorCount() + op.change_count > source.max_capacity)
        return false;
    const auto& units = target.colorList;
    // The count test above has to come first, as it keeps the start of this range inside the list.
    // A count of 0 gives an empty range and passes.
    return std::all_of(units.end() - op.change_count, units.end(),
                       [&](int c) { return c == op.color_code; });
}

// Takes back the newest pour by moving its units from the target to the source. The record leaves
// the stack before it is checked, so one of another type is used up without changing the board.
std::optional<WaterOperate> WaterGame::Undo() {
    std::optional<WaterOperate> op = OpStack.Pop();
    if (!op)
        return std::nullopt;
    if (op->type != WaterOperateType::Pour) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "OnUndoBtnClick Unkonw op:{0}",
                                  WaterOperateTypeName(op->type));
        return std::nullopt;
    }
    // A record only a damaged save can hold: the records under it were made on
    // a board we cannot get back to, so none of them is trusted either.
    if (!UndoFits(*op)) {
        DebugTool::LogErrorFormat(
            DebugTag::GamePlay, "Undo: record {0}_{1} x{2} of colour {3} does not fit the board",
            op->bottle_idx_minus, op->bottle_idx_add, op->change_count, op->color_code);
        OpStack.Clear();
        return std::nullopt;
    }
    BottleData& target = Bottles[op->bottle_idx_add];
    BottleData& source = Bottles[op->bottle_idx_minus];
    // Read before the units leave, because afterwards it could not be told whether this undo broke
    // a completed bottle and its completion must come off the statistics.
    const bool wasComplete = target.IsComplete();
    Stats.RecordUndo();
    Stats.undoOpUsedCount += 1;
    target.RemoveTop(op->change_count);
    source.AddColor(op->color_code, op->change_count);
    if (wasComplete && !target.IsComplete())
        Stats.RemoveLastCompletion();
    return op;
}

// A board without bottles counts as won, since all_of is true for an empty list.
bool WaterGame::CheckWin() const {
    return std::all_of(Bottles.begin(), Bottles.end(),
                       [](const BottleData& b) { return b.IsComplete() || b.IsEmpty(); });
}

// Without recompute this gives the stored result, which may be older than the board: loading a
// save, for one, sets it to false without testing.
bool WaterGame::CheckNoMoves(bool recompute) {
    if (recompute)
        IsNoMoves = RunNoMovesTest();
    return IsNoMoves;
}

// Returns true when neither of two tests finds a useful move. The first loop sums, per top colour,
// the space that accepts it and the units that can leave, and adds up the room in empty bottles;
// the two member lists are only scratch storage, cleared on each call.
bool WaterGame::RunNoMovesTest() {
    room_.clear();
    movable_.clear();
    int emptyRoom = 0;
    for (const auto& bottle : Bottles) {
        if (bottle.IsEmpty()) {
            emptyRoom += bottle.capacity;
            continue;
        }
        const int top = bottle.TopColor();
        AddTo(room_, top, bottle.IsCanPourIn() ? bottle.EmptyCount() : 0);
        if (bottle.IsCanPourOut() && !bottle.IsComplete())
            AddTo(movable_, top, bottle.TopColorCount());
    }
    for (const auto& bottle : Bottles) {
        if (bottle.IsEmpty() || !bottle.IsCanPourOut())
            continue;
        // Can this whole top run go elsewhere? The bottle's own space is taken off because the sum
        // includes it. With tops of one colour, free spaces 1 and 2 and no empty bottle, a run of
        // 2 in the first has 3 - 1 = 2 places, so a move exists.
        if (Lookup(room_, bottle.TopColor()) + emptyRoom - bottle.EmptyCount() >=
            bottle.TopColorCount())
            return false;
    }
    for (const auto& bottle : Bottles) {
        if (!bottle.CanPourInSameColor2Complete())
            continue;
        // The bottle's own units were counted as movable too, so they are added to the need. With
        // 3 units and 1 space the sum must reach 4, which means at least 1 unit from another
        // bottle.
        const int own = bottle.IsCanPourOut() ? bottle.TotalColorCount() : 0;
        if (Lookup(movable_, bottle.TopColor()) >= bottle.EmptyCount() + own)
            return false;
    }
    return true;
}

// Looks only at the last adBottleCount places and gives the first with locked capacity, or -1.
// With 12 bottles and 2 extras it checks 10 and 11.
int WaterGame::FindFirstAdBottle() const {
    const int count = static_cast<int>(Bottles.size());
    const int extras = LevelData ? LevelData->adBottleCount : 0;
    if (extras < 1 || extras > count)
        return -1;
    for (int i = count - extras; i < count; ++i) {
        if (Bottles[i].HasLockedCapacity())
            return i;
    }
    return -1;
}

// Raises the capacity to the level's empty_bottle_capacity and returns the units gained: from 0 to
// 4 gives 4. Opening the same bottle again gives 0, because the capacity is already there.
int WaterGame::OpenAdBottle(int index) {
    if (!HasBottle(index)) {
        // Nothing was opened, so nothing is reported as gained.
        DebugTool::LogError(DebugTag::GamePlay, "Wrong AD Bottle Index");
        return 0;
    }
    BottleData& bottle = Bottles[index];
    const int opened = LevelData ? LevelData->empty_bottle_capacity : bottle.max_capacity;
    const int gained = opened - bottle.capacity;
    bottle.capacity = opened;
    Stats.AddExtraCapacity(gained);
    return gained;
}

// Exchanges the given bottle with the first one that has isLimitMoveable set. Nothing happens when
// the index is invalid, the bottle has that flag itself, or no bottle has it.
void WaterGame::SwapWithImmovable(int index) {
    if (!HasBottle(index) || Bottles[index].isLimitMoveable)
        return;
    auto it = std::find_if(Bottles.begin(), Bottles.end(),
                           [](const BottleData& b) { return b.isLimitMoveable; });
    if (it == Bottles.end())
        return;
    const int other = static_cast<int>(it - Bottles.begin());
    std::swap(Bottles[index], Bottles[other]);
    // The whole bottles were swapped, their index fields included, so both are set back to their
    // places. The undo records are renumbered as well, or they would point at the wrong bottle.
    Bottles[index].index = index;
    Bottles[other].index = other;
    OpStack.SwapBottleIndices(index, other);
}

int WaterGame::GetLevelIndexForLog() const {
    if (!LevelData)
        return 1;
    if (IsDailyChallenge())
        return ModelHooks::UserProgress().GetCurrentMainLevel();
    return LevelData->level_index;
}

// Modes 0 to 3 report the level id; another value is logged as an error and reports the level
// index instead. Without level data both are 0.
std::string WaterGame::GetLevelIdForLogEvent() const {
    const int id = LevelData ? LevelData->level_id : 0;
    const int index = LevelData ? LevelData->level_index : 0;
    const int mode = static_cast<int>(Mode);
    if (mode >= 0 && mode <= 3)
        return std::to_string(id);
    DebugTool::LogErrorFormat(DebugTag::GamePlay, "GetLevelId_ForLogEvent:{0}", GameModeName(Mode));
    return std::to_string(index);
}

int WaterGame::GetExpGroup() const {
    if (!LevelData)
        return 1;
    if (Mode == GameMode::DailyChallenge_2 || Mode == GameMode::Special)
        return LevelData->exp_group;
    return 1;
}

// The layout and deliver tests come before the switch, so a mode they cover never reaches the
// fixed names. A mode in neither group and without a case gives an empty text.
std::string WaterGame::GetLevelTypeName() const {
    if (IsSpecialLayoutMode()) {
        std::string name = GamePlayModeName(PlayMode);
        const int layout = LevelData ? LevelData->maskLayoutId : 0;
        if (layout > 0)
            name += "_" + std::to_string(layout);
        return name;
    }
    if (IsDeliverMode()) {
        // Level id 50070001 gives 5007 - 5000 = 7 and so "Deliver_007". The sign is kept apart
        // from the padding: 49980000 gives -2 and "Deliver_-002".
        const int number = (LevelData ? LevelData->level_id : 0) / 10000 - 5000;
        std::string digits = std::to_string(number < 0 ? -number : number);
        if (digits.size() < 3)
            digits.insert(0, 3 - digits.size(), '0');
        return "Deliver_" + std::string(number < 0 ? "-" : "") + digits;
    }
    switch (static_cast<int>(PlayMode)) {
        case 0:
            return "Ordinary_level";
        case 1:
            return "Short_bottle_A";
        case 2:
            return "Short_bottle_B";
        case 3:
            return "Short_bottle_C";
        case 4:
            return "Short_bottle_D";
        case 5:
            return "Long_bottle_E";
        case 6:
            return "Long_bottle_F";
        case 7:
            return "Long_bottle_G";
        case 15:
            return "Extra_long_bottle_O";
        case 16:
            return "Extra_long_bottle_P";
        case 17:
            return "Extra_long_bottle_Q";
        default:
            return {};
    }
}

int WaterGame::AddGameWinListener(GameWinListener listener) {
    GameWinEvent& event = GameWin();
    // Ids count up and are not reset by ClearGameWinListeners, so an old id cannot remove a
    // listener added later.
    const int id = event.nextId++;
    event.listeners.push_back({id, std::move(listener)});
    return id;
}

void WaterGame::RemoveGameWinListener(int id) {
    auto& listeners = GameWin().listeners;
    std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
}

void WaterGame::ClearGameWinListeners() {
    GameWin().listeners.clear();
}

WaterGameSave WaterGame::MakeSave() const {
    WaterGameSave save;
    save.mode = Mode;
    save.gamePlayMode = PlayMode;
    save.maskCount = MaskCount;
    save.entrance = Entrance;
    save.extraInfo = ExtraInfo;
    save.analyseStats = Stats;
    save.datalist = Bottles;
    if (LevelData)
        save.levelData = *LevelData;
    save.opStack = OpStack;
    save.bagDataList = Bags;
    save.bags_remaining = BagsRemaining;
    save.hasPacked = HasPacked;
    // Stores the count already limited to the queue length, not the raw ValidBagCount, which can
    // be too high after packing has shortened the queue.
    save.validBagCount = GetVisibleCount();
    return save;
}

std::string WaterGame::ToSaveJson() const {
    if (!LevelData)
        return {};
    return engine::dump_json(engine::Json(MakeSave()));
}

// Restores the fields in an order that matters: the play mode and bottles come before the
// completion rule, that rule before the win test, and the bag queue before the valid count that is
// limited by it.
void WaterGame::LoadFromSave(const WaterGameSave& save) {
    Mode = save.mode;
    PlayMode = save.gamePlayMode;
    Entrance = save.entrance;
    MaskCount = save.maskCount;
    ExtraInfo = save.extraInfo;
    Stats = save.analyseStats;
    LevelData = save.levelData;
    Bottles = save.datalist;
    for (int k = 0; k < static_cast<int>(Bottles.size()); ++k) {
        // Index and colour counts are worked out again from position and content, so stored values
        // that disagree with the list do not survive loading.
        Bottles[k].index = k;
        Bottles[k].RebuildColorCounts();
    }
    OpStack = save.opStack;
    OpStack.RebuildFromSaved();
    IsNoMoves = false;
    ApplyCanCompleteRule();
    IsWin = CheckWin();
    Bags = save.bagDataList;
    BagsRemaining = save.bags_remaining;
    SetValidBagCount(save.validBagCount);
    HasPacked = save.hasPacked;
}

// The queue shrinks as bottles are packed while ValidBagCount stays, so the smaller of the two is
// used.
int WaterGame::GetVisibleCount() const {
    return std::min(ValidBagCount, static_cast<int>(BagsRemaining.size()));
}

void WaterGame::SetValidBagCount(int n) {
    if (n < 0) {
        DebugTool::LogError(DebugTag::GamePlay, "Valid Bag Count < 0");
        ValidBagCount = 0;
        return;
    }
    ValidBagCount = std::min(n, static_cast<int>(BagsRemaining.size()));
}

// Gives completed bottles to open bags of the same colour until no bag finds one. Each round marks
// one more bottle as packed, so the loop ends, and one call may return several packs.
std::vector<PackData> WaterGame::CollectPackData() {
    std::vector<PackData> result;
    bool packed = true;
    while (packed) {
        packed = false;
        for (auto& bag : Bags) {
            if (!bag.isValid)
                continue;
            auto bottle = std::find_if(Bottles.begin(), Bottles.end(), [&](const BottleData& b) {
                return b.IsComplete() && b.TopColor() == bag.color && !b.isPacked;
            });
            if (bottle == Bottles.end())
                continue;
            bottle->isPacked = true;
            const int colour = bag.color;
            // Read before the erase below shifts the queue. With queue 3, 1, 4 and two visible, a
            // bag of colour 3 takes entry 2, colour 4; then the 3 goes and 1, 4 remain. With none
            // waiting the bag gets -1.
            const int nextColor = HasBagLeft() ? BagsRemaining[GetVisibleCount()] : -1;
            if (auto it = std::find(BagsRemaining.begin(), BagsRemaining.end(), colour);
                it != BagsRemaining.end())
                BagsRemaining.erase(it);
            bag.color = nextColor;
            PackData pack;
            pack.bagIndex = bag.index;
            pack.bottleIndex = bottle->index;
            pack.nextColor = nextColor;
            // Each pack lowers the counter of covered bottles that wait for this colour or, with
            // -1, for any colour. The pack lists every bottle whose counter went down, also those
            // that have not reached 0.
            for (auto& covered : Bottles) {
                if (covered.uncoverRemainingCount > 0 &&
                    (covered.uncoverTargetColor == -1 || covered.uncoverTargetColor == colour)) {
                    covered.uncoverRemainingCount -= 1;
                    pack.uncoveredBottles.push_back(covered.index);
                }
            }
            result.push_back(std::move(pack));
            // A bag that has just taken a new colour may take another bottle at once.
            packed = true;
            break;
        }
    }
    if (!result.empty()) {
        // Older records describe a board from before the packing, so none of them may be undone
        // any more.
        OpStack.Clear();
        HasPacked = true;
    }
    return result;
}

// Adds the bag slots from index 2 on to the rebuilt board, closed ones as empty places so that the
// indices stay the same.
void WaterGame::RestoreAdBags(const std::vector<BagData>& oldBags) {
    for (size_t a = 2; a < oldBags.size(); ++a) {
        const int index = static_cast<int>(a);
        if (!oldBags[a].isValid) {
            Bags.emplace_back(index, -1, false);
            continue;
        }
        // The player paid for this bag: it stays open, asking for nothing when
        // the queue has no colour left for it.
        const int colour = HasBagLeft() ? BagsRemaining[GetVisibleCount()] : -1;
        Bags.emplace_back(index, colour, true);
        // Moves the visible part on, so the next opened bag takes the following colour: with 2
        // visible and 5 in the queue, bag 2 takes entry 2 and bag 3 entry 3.
        SetValidBagCount(GetVisibleCount() + 1);
    }
}

}  // namespace game
