/*
 * Plays a board many times with simulated players and turns their share of wins into a rate and
 * its class. MeasureDifficulty derives the move budget from the colour runs and a seed for each
 * player from BoardSeed, then PlayOnce picks moves by the weights Appeal gives them. Results
 * depend on the order of the random draws, so changing the weights, the tie handling or the hash
 * can change measured rates.
 */
#include "tools/levels/difficulty.h"

#include <vector>

#include "puzzle/level_config.h"
#include "puzzle/seeded_random.h"

namespace levelgen {
namespace {

// Counts neighbouring units of one colour as one run, bottle by bottle: 1, 1, 2, 1 is three runs,
// and an empty bottle adds none.
int ColourRuns(const BoardState& state) {
    int runs = 0;
    for (const BottleState& s : state) {
        for (int p = 0; p < s.count; ++p) {
            if (p == 0 || s.units[p] != s.units[p - 1])
                ++runs;
        }
    }
    return runs;
}

// What a player sees of a pour before making it.
double Appeal(const SolverBoard& board, const BoardState& state, const Move& m, const Move& last) {
    // Expects a legal move and does not compare colours itself. Every weight is above zero, which
    // the weighted pick relies on. One unit poured onto three of its colour in a clear bottle of
    // four weighs 8 + 4 + 40 = 52, or 2.6 if it undoes the last pour.
    const BottleState& from = state[m.source];
    const BottleState& to = state[m.target];
    const int room = board.Rules(m.target).capacity - to.count;
    const int moved = std::min(room, board.MovableTop(from));
    double w;
    if (to.count == 0) {
        // Emptying a one-colour bottle into another empty one changes nothing.
        w = (board.MovableTop(from) == from.count && moved == from.count) ? 0.05 : 2.0;
    } else {
        w = 8.0;
        if (moved == board.MovableTop(from))
            w += 4.0;
        const bool fills = to.count + moved == board.Rules(m.target).max_capacity;
        if (fills && board.IsPure(to) && to.mask == 0)
            w += 40.0;  // looks like it completes the bottle
        if (board.Rules(m.target).immovable)
            w += 20.0;
    }
    if (m.source == last.target && m.target == last.source)
        w *= 0.05;
    return w;
}

bool PlayOnce(const SolverBoard& board, game::SeededRandom& random, const CasualPlayer& player,
              int budget, std::vector<Move>& moves, std::vector<double>& weights) {
    BoardState state = board.Start();
    // Matches no bottle, so the first turn has no move to undo.
    Move last{-1, -1};
    for (int turn = 0; turn < budget; ++turn) {
        if (board.IsWin(state))
            return true;
        board.LegalMoves(state, moves);
        if (moves.empty())
            return false;
        weights.clear();
        double total = 0;
        size_t best = 0;
        int ties = 0;
        for (size_t i = 0; i < moves.size(); ++i) {
            const double w = Appeal(board, state, moves[i], last);
            weights.push_back(w);
            total += w;
            if (i == 0 || w > weights[best]) {
                best = i;
                ties = 1;
            } else if (w == weights[best]) {
                // Equal-looking moves: each is as likely to be the one taken.
                ++ties;
                // Replacing the choice with chance 1 in ties keeps it even: the third equal move
                // wins with 1/3, leaving 1/3 to each of the first two.
                if (random.Next(ties) == 0)
                    best = i;
            }
        }
        size_t pick = best;
        if (random.Sample() >= player.focus) {
            double r = random.Sample() * total;
            // Steps through the weights until r falls inside one: with weights 8 and 2, r = 8.5
            // passes the first and picks the second. The last move is the fallback if rounding
            // leaves r too large.
            for (pick = 0; pick + 1 < moves.size() && r >= weights[pick]; ++pick)
                r -= weights[pick];
        }
        board.Pour(state, moves[pick].source, moves[pick].target);
        last = moves[pick];
    }
    // The loop tests for a win before each move, so the move that spends the budget is tested
    // here.
    return board.IsWin(state);
}

}  // namespace

uint32_t BoardSeed(const SolverBoard& board) {
    uint32_t h = 2166136261u;
    auto add = [&h](uint32_t v) {
        h ^= v;
        h *= 16777619u;
    };
    for (int b = 0; b < board.BottleCount(); ++b) {
        const BottleState& s = board.Start()[b];
        add(static_cast<uint32_t>(board.Rules(b).capacity));
        add(s.mask);
        for (int p = 0; p < s.count; ++p)
            add(static_cast<uint32_t>(s.units[p]));
        // Closes each bottle, so that units moved across a bottle's edge change the hash.
        add(0xffu);
    }
    return h;
}

int WinRateClass(float winRate) {
    return game::WaterLevelsConfigManager::GetWinRateClass(winRate);
}

Difficulty MeasureDifficulty(const SolverBoard& board, const CasualPlayer& player) {
    Difficulty result;
    // The product is cut to a whole number before slack is added: 24 runs give 52.8, so 52 + 12 =
    // 64 moves.
    result.budget = static_cast<int>(player.movesPerRun * ColourRuns(board.Start())) + player.slack;
    const uint32_t seed = BoardSeed(board);
    std::vector<Move> moves;
    std::vector<double> weights;
    int wins = 0;
    for (int p = 0; p < player.players; ++p) {
        // Each player's seed depends only on the board and p, so adding players leaves the games
        // of the earlier ones unchanged. The mask keeps the value non-negative as an int.
        game::SeededRandom random(static_cast<int>((seed ^ (0x9e3779b9u * (p + 1))) & 0x7fffffff));
        if (PlayOnce(board, random, player, result.budget, moves, weights))
            ++wins;
    }
    result.winRate = player.players > 0 ? static_cast<double>(wins) / player.players : 0;
    result.rateClass = WinRateClass(static_cast<float>(result.winRate));
    return result;
}

}  // namespace levelgen
