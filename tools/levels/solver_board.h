#pragma once
// A compact copy of a water game's board for searching and simulated play. It
// applies the pour exactly as WaterGame::TryPour does (amount, reveal of hidden
// units as they surface, lock release on completion), plus the one rule the
// bottle views add: a complete bottle takes no taps. Copying a state is cheap,
// which a game with its undo records and statistics is not. Deliver bags do
// not change what may be poured or when the game is won, so deliver boards
// are taken as long as no bottle on them is covered.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/water_game.h"

namespace levelgen {

// What never changes while a level is played.
struct BottleRules {
    int max_capacity = 0;
    int capacity = 0;  // 0 for a locked extra bottle; opening one is not a pour
    bool immovable = false;
    bool canComplete = true;
    std::vector<int> skipped;
    int unlockColorId = -1;
    int left = -1;  // neighbours in the board's row, as the lock release sees them
    int right = -1;

    bool operator==(const BottleRules&) const = default;
};

constexpr int kMaxUnits = 32;
constexpr int kMaxBottles = 64;

struct BottleState {
    std::array<int8_t, kMaxUnits> units{};  // bottom first
    uint8_t count = 0;
    uint32_t mask = 0;  // bit i: unit i hidden
    bool neighbourLock = false;
    bool colourLock = false;

    int Top() const { return count == 0 ? -1 : units[count - 1]; }
    bool operator==(const BottleState&) const = default;
};

using BoardState = std::vector<BottleState>;

struct Move {
    int source = 0;
    int target = 0;
    bool operator==(const Move&) const = default;
};

class SolverBoard {
public:
    // The board of a set-up game. Nothing for a board the rules here do not
    // handle (covered bottles, colours above 127, bottles taller
    // than 32, more than 64 bottles); error tells why.
    static std::optional<SolverBoard> FromGame(const game::WaterGame& game,
                                               std::string* error = nullptr);

    int BottleCount() const { return static_cast<int>(rules_.size()); }
    const BottleRules& Rules(int b) const { return rules_[b]; }
    const BoardState& Start() const { return start_; }

    // The rule questions of one bottle, as BottleData answers them.
    int TopRun(const BottleState& s) const;
    int MovableTop(const BottleState& s) const;
    bool IsComplete(int b, const BottleState& s) const;
    bool CanGive(int b, const BottleState& s) const;
    bool CanTake(int b, const BottleState& s) const;
    // Every colour of the bottle is its top colour and nothing is hidden.
    bool IsPure(const BottleState& s) const;

    // Whether a player may pour source into target: the game's pour rule, and
    // the source is not complete.
    bool CanPour(const BoardState& state, int source, int target) const;
    // Applies an allowed pour; returns the units moved.
    int Pour(BoardState& state, int source, int target) const;
    bool IsWin(const BoardState& state) const;

    // Every allowed pour, sources and targets in board order.
    void LegalMoves(const BoardState& state, std::vector<Move>& out) const;

    // Bottles that may stand in for each other: same rules, and not tied to a
    // position by a neighbour lock. Equal ids mean interchangeable.
    const std::vector<int>& SwapClass() const { return swapClass_; }

    std::string Dump(const BoardState& state) const;

private:
    std::vector<BottleRules> rules_;
    BoardState start_;
    std::vector<int> swapClass_;
};

}  // namespace levelgen
