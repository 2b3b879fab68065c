#pragma once
// Proves a board solvable under the game's rules by finding a winning sequence
// of pours, or proves it unsolvable by exhausting every reachable board.
//
// What "solvable" means here: there is a sequence of pours, each one a tap the
// game accepts, after which the game reports the win. The search knows every
// hidden colour; the game reveals them as they surface, so a player can follow
// the same sequence. Undo is never used: it keeps revealed units and released
// locks, so it can only make a board easier, and a board won without it is won
// with it. A locked extra bottle stays locked (opening it costs a video).
//
// The search is a depth-first search over boards, best-looking pours first,
// that remembers every board it has seen. Bottles with the same rules are
// interchangeable, so boards that differ only by such a swap are seen once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "puzzle/water_game.h"
#include "puzzle/water_level_data.h"
#include "tools/levels/solver_board.h"

namespace levelgen {

enum class SolveStatus {
    Solved,      // moves holds a winning sequence
    Unsolvable,  // every reachable board was seen and none is won
    GaveUp,      // the node limit ran out first
    NotCovered,  // a board the rules here do not cover
};

const char* SolveStatusName(SolveStatus status);

struct SolveLimits {
    int64_t maxNodes = 2'000'000;  // boards expanded before giving up
};

struct SolveResult {
    SolveStatus status = SolveStatus::GaveUp;
    std::vector<Move> moves;
    int64_t nodes = 0;  // boards expanded
    std::string error;  // why a board is not covered
};

SolveResult Solve(const SolverBoard& board, const SolveLimits& limits = {});
SolveResult Solve(const game::WaterGame& game, const SolveLimits& limits = {});

// The game exactly as the game module sets up a main level of this play mode:
// extra bottles locked unless extraBottleOpen (main level 1 has it open).
// False when the game refuses the record.
bool SetupGame(game::WaterGame& game, const game::WaterLevelData& level,
               game::GamePlayMode playMode, bool extraBottleOpen = false);

// Replays moves on a fresh game through WaterGame::TryPour, refusing taps on
// complete bottles as the views do; true when every pour is accepted and the
// game is won after the last. This is the check that makes a Solved answer a
// proof with the game's own rule code.
bool ReplayWins(const game::WaterLevelData& level, game::GamePlayMode playMode,
                const std::vector<Move>& moves, bool extraBottleOpen = false,
                std::string* error = nullptr);

// The same on a game already set up; the game is played on a copy.
bool ReplayWins(game::WaterGame game, const std::vector<Move>& moves, std::string* error = nullptr);

// Moves as "s>t s>t ...".
std::string MovesText(const std::vector<Move>& moves);

}  // namespace levelgen
