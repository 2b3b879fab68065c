#pragma once
// The state of the level being played and every operation on it: pours with
// their undo records, extra bottles, restarts, the release of bottle locks when
// a bottle becomes complete, deliver bags, and the win. It has no view; the
// play controller and the bottle views call it and animate its answers.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "puzzle/analyse_stats.h"
#include "puzzle/bag_data.h"
#include "puzzle/bottle_data.h"
#include "puzzle/game_modes.h"
#include "puzzle/water_game_save.h"
#include "puzzle/water_level_data.h"
#include "puzzle/water_operate.h"

namespace game {

// The answer of a successful pour. The views know these as changeCount,
// colorCode, preAnotherTotalCount and targetCountBefore.
struct PourData {
    int pourCount = 0;  // units moved
    int pourColor = -1;
    int sourceCountBefore = 0;
    int targetCountBefore = 0;

    bool operator==(const PourData&) const = default;
};

class WaterGame {
public:
    using GameWinListener = std::function<void(WaterGame&)>;

    GameMode Mode = GameMode::MainLevel;
    GamePlayMode PlayMode = GamePlayMode::Normal;
    GameStartEntrance Entrance = GameStartEntrance::ColdStart;
    int MaskCount = 0;  // kept for the save only
    ModeExtraInfo ExtraInfo;
    AnalyseStats Stats;
    std::vector<BottleData> Bottles;  // element k has index k
    WaterPlayOpStack OpStack;
    std::optional<WaterLevelData> LevelData;
    bool IsWin = false;
    bool IsNoMoves = false;
    std::vector<BagData> Bags;       // deliver modes only
    std::vector<int> BagsRemaining;  // colours still to deliver, in order
    bool HasPacked = false;
    int ValidBagCount = 0;

    WaterGame();

    // Setup.
    void SetupMainLevel(GameStartEntrance entrance, GamePlayMode playMode, int mainLevel,
                        std::string startType);
    // False when the level record is refused; the game then has no bottles.
    bool SetupLevel(const WaterLevelData& levelData, bool extraBottlesLocked);
    // Back to the level's start, keeping opened extra bottles and unlocked bags.
    void Restart();
    // Which bottles may count as complete: in Special_E only those taller than
    // 4 units, elsewhere all. Run by every setup, restart and load.
    void ApplyCanCompleteRule();

    // Play.
    bool CanPour(const BottleData& target, const BottleData& source) const;
    // Nothing when refused (and nothing changes). packs receives the bottles
    // packed into bags when the target became complete.
    std::optional<PourData> TryPour(int source, int target, std::vector<PackData>& packs);
    // The undone record, or nothing when there is none or it does not fit the board.
    std::optional<WaterOperate> Undo();
    bool CheckWin() const;
    void RefreshWin() { IsWin = CheckWin(); }
    // Without recompute the cached answer; with it the no-moves test is run and cached.
    bool CheckNoMoves(bool recompute);
    int FindFirstAdBottle() const;
    static bool IsFullyOpened(const BottleData& bottle) {
        return bottle.max_capacity == bottle.capacity;
    }
    // The capacity gained; 0 with a log for an index outside the board.
    int OpenAdBottle(int index);
    // Moves the first immovable bottle to index (both keep their positions as index).
    void SwapWithImmovable(int index);

    // Statistics and names.
    void AddUsedItem(std::string name) { Stats.used_items.push_back(std::move(name)); }
    void AddPlayTime(float seconds) { Stats.AddTime(seconds); }
    bool IsDailyChallenge() const {
        return Mode == GameMode::DailyChallenge_1 || Mode == GameMode::DailyChallenge_2;
    }
    bool IsFirstMainLevel() const {
        return Mode == GameMode::MainLevel && ExtraInfo.main_level == 1;
    }
    bool IsDeliverMode() const { return GamePlayConst::IsDeliverMode(PlayMode); }
    bool IsSpecialLayoutMode() const { return GamePlayConst::IsSpecialLayoutMode(PlayMode); }
    int GetLevelIndexForLog() const;
    std::string GetLevelIdForLogEvent() const;
    std::string_view GetModeNameForLog() const { return GameModeLogName(Mode); }
    int GetExpGroup() const;
    std::string GetLevelTypeName() const;

    // The class-wide game-won event, raised from inside the winning pour;
    // listeners run in the order they were added.
    static int AddGameWinListener(GameWinListener listener);
    static void RemoveGameWinListener(int id);
    static void ClearGameWinListeners();

    // Save and resume: empty text when there is no level.
    std::string ToSaveJson() const;
    WaterGameSave MakeSave() const;
    void LoadFromSave(const WaterGameSave& save);
    // Why a save cannot be the game of its own level (empty when it can): its
    // modes must be known ones, a main level's number in range, its level must build, its bottles
    // must be that level's bottles (count, heights, room and, outside deliver modes, the same
    // colour units) and its undo records must name bottles of the board. LoadFromSave itself takes
    // any save.
    static std::string SaveMismatch(const WaterGameSave& save);

    // Deliver bags.
    std::vector<PackData> CollectPackData();
    void SetValidBagCount(int n);
    int GetVisibleCount() const;
    bool HasBagLeft() const { return GetVisibleCount() < static_cast<int>(BagsRemaining.size()); }
    void RestoreAdBags(const std::vector<BagData>& oldBags);

    // The same operations under the names the views and the meta game use.
    bool IsPlayModeGroupA() const { return IsDeliverMode(); }
    bool IsPlayModeGroupB() const { return IsSpecialLayoutMode(); }
    static bool IsBottleFull(const BottleData& bottle) { return IsFullyOpened(bottle); }
    bool GetOrComputeDeadEndFlag(bool recompute) { return CheckNoMoves(recompute); }
    void MoveMovableBottleTo(int index) { SwapWithImmovable(index); }
    bool CanAddBag() const { return HasBagLeft(); }

private:
    bool HasBottle(int index) const {
        return index >= 0 && index < static_cast<int>(Bottles.size());
    }
    void AppendExtraBottle(int max_capacity, int capacity);
    std::vector<int> ExtraBottleSkippedColors() const;
    void ReleaseLocks(const BottleData& completed);
    bool RunNoMovesTest();
    void RaiseGameWin();
    bool UndoFits(const WaterOperate& op) const;

    // Scratch tables of the no-moves test: colour to units of room, colour to units that can move.
    std::vector<std::pair<int, int>> room_;
    std::vector<std::pair<int, int>> movable_;
};

}  // namespace game
