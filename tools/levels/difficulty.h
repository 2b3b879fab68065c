#pragma once
// How hard a board is for a casual player: the share of simulated players who
// win it within a move budget. A simulated player sees what a person sees (top
// colours, free room, which bottles are complete, never a hidden colour), mostly
// takes the move that looks best, sometimes another one, never undoes, and
// gives up when no move is left or the budget is spent. Every draw comes from
// the game's seeded random source, seeded from the board itself, so a board
// always gets the same measure.

#include <cstdint>

#include "tools/levels/solver_board.h"

namespace levelgen {

struct CasualPlayer {
    int players = 100;
    // Chance that a turn takes the best-looking move rather than a weighted pick.
    double focus = 0.55;
    // Budget: this many moves per colour run on the starting board, plus slack.
    double movesPerRun = 2.2;
    int slack = 12;
};

struct Difficulty {
    double winRate = 0;  // 0 to 1
    int rateClass = 0;   // the 5 % class the libraries are keyed by
    int budget = 0;      // moves each player had
};

Difficulty MeasureDifficulty(const SolverBoard& board, const CasualPlayer& player = {});

// The nearest multiple of 5 percent, halves up: 0.43 and 0.425 give 45, 0.42 gives 40.
int WinRateClass(float winRate);

// A hash of the board as dealt, the seed of its simulated players.
uint32_t BoardSeed(const SolverBoard& board);

}  // namespace levelgen
