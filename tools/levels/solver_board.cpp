/*
 * Copies a set-up game into fixed rules per bottle and a small start state, then answers which
 * pours are allowed and applies them. FromGame is the one place that checks limits; the other
 * methods rely on them and index without checking. The board itself stays unchanged during play:
 * callers hold their own BoardState and pass it in, and Pour alone alters it. Pour expects a move
 * that CanPour or LegalMoves allowed for that same state.
 */
#include "tools/levels/solver_board.h"

#include <algorithm>

#include "puzzle/board_rows.h"

namespace levelgen {
namespace {

// Leaves out left and right, which differ by position and would keep nearly all bottles apart. The
// skipped lists can be compared directly because FromGame has sorted them.
bool SameRules(const BottleRules& a, const BottleRules& b) {
    return a.max_capacity == b.max_capacity && a.capacity == b.capacity &&
           a.immovable == b.immovable && a.canComplete == b.canComplete && a.skipped == b.skipped &&
           a.unlockColorId == b.unlockColorId;
}

// Returns false whether or not the caller wants the text; a null error just drops it.
bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

}  // namespace

std::optional<SolverBoard> SolverBoard::FromGame(const game::WaterGame& game, std::string* error) {
    SolverBoard board;
    const int count = static_cast<int>(game.Bottles.size());
    // LegalMoves collects its takers in an array of kMaxBottles, so a larger board must not get
    // through.
    if (count > kMaxBottles) {
        Fail(error, "more than " + std::to_string(kMaxBottles) + " bottles");
        return std::nullopt;
    }
    const int rows = game::GetRowKind(count, 5, 16);
    for (int b = 0; b < count; ++b) {
        const game::BottleData& bottle = game.Bottles[b];
        if (bottle.uncoverRemainingCount > 0 || bottle.isPacked) {
            // Uncovering follows the bag queue, which is not modelled here.
            Fail(error, "covered bottles are not covered");
            return std::nullopt;
        }
        // Each unit needs a slot in units and a bit in the 32-bit mask, so both the height and the
        // present contents must fit.
        if (bottle.max_capacity > kMaxUnits || bottle.TotalColorCount() > kMaxUnits ||
            bottle.max_capacity < 0) {
            Fail(error, "bottle " + std::to_string(b) + " is taller than the solver handles");
            return std::nullopt;
        }
        BottleRules rules;
        rules.max_capacity = bottle.max_capacity;
        rules.capacity = bottle.capacity;
        rules.immovable = bottle.isLimitMoveable;
        rules.canComplete = bottle.canComplete;
        rules.skipped = bottle.skippedColors;
        // IsComplete looks colours up by binary search, which needs this order.
        std::sort(rules.skipped.begin(), rules.skipped.end());
        rules.unlockColorId = bottle.unlockColorId;
        const game::RowNeighbours near = game::GetRowNeighbours(count, rows, b);
        rules.left = near.left;
        rules.right = near.right;

        BottleState state;
        for (int colour : bottle.colorList) {
            // Units are stored as int8_t, and Top() answers -1 for an empty bottle, so a negative
            // colour could be mistaken for that.
            if (colour < 0 || colour > 127) {
                Fail(error, "colour " + std::to_string(colour) + " is outside 0 to 127");
                return std::nullopt;
            }
            state.units[state.count++] = static_cast<int8_t>(colour);
        }
        state.mask = static_cast<uint32_t>(bottle.maskBit);
        state.neighbourLock = bottle.isRequireNeighborFinish;
        state.colourLock = bottle.isLimitUnlockColor;
        board.rules_.push_back(std::move(rules));
        board.start_.push_back(state);
    }

    // A bottle waiting for a neighbour, and those neighbours, keep their places.
    std::vector<bool> pinned(count, false);
    // Pour releases a neighbour lock by position, so swapping any of these bottles would change
    // which completion opens the lock.
    for (int b = 0; b < count; ++b) {
        if (!board.start_[b].neighbourLock)
            continue;
        pinned[b] = true;
        if (board.rules_[b].left >= 0)
            pinned[board.rules_[b].left] = true;
        if (board.rules_[b].right >= 0)
            pinned[board.rules_[b].right] = true;
    }
    int next = 0;
    board.swapClass_.assign(count, -1);
    // An unpinned bottle joins the class of the first unpinned bottle with the same rules; a
    // pinned one gets a class to itself. Unpinned bottles with rules A, B, A get 0, 1, 0. Contents
    // and current locks do not count here, since they belong to the state.
    for (int b = 0; b < count; ++b) {
        if (!pinned[b]) {
            for (int a = 0; a < b; ++a) {
                if (!pinned[a] && SameRules(board.rules_[a], board.rules_[b])) {
                    board.swapClass_[b] = board.swapClass_[a];
                    break;
                }
            }
        }
        if (board.swapClass_[b] < 0)
            board.swapClass_[b] = next++;
    }
    return board;
}

// Counts hidden units too, unlike MovableTop. With units 3, 5, 5 and bit 1 of the mask set, this
// gives 2 and MovableTop gives 1.
int SolverBoard::TopRun(const BottleState& s) const {
    if (s.count == 0)
        return 0;
    const int8_t top = s.units[s.count - 1];
    int n = 0;
    for (int p = s.count - 1; p >= 0 && s.units[p] == top; --p)
        ++n;
    return n;
}

int SolverBoard::MovableTop(const BottleState& s) const {
    if (s.count == 0)
        return 0;
    const int8_t top = s.units[s.count - 1];
    int n = 0;
    for (int p = s.count - 1; p >= 0 && s.units[p] == top; --p) {
        if (s.mask & (1u << p))
            break;
        ++n;
    }
    return n;
}

// Does not ask how full the bottle is or whether it can complete, so a half-full bottle of one
// colour is pure while an empty one is not.
bool SolverBoard::IsPure(const BottleState& s) const {
    return s.count > 0 && s.mask == 0 && TopRun(s) == s.count;
}

// Measured against max_capacity, not the current capacity. A full bottle of a skipped colour does
// not count as complete.
bool SolverBoard::IsComplete(int b, const BottleState& s) const {
    const BottleRules& r = rules_[b];
    if (s.count != r.max_capacity || s.count == 0 || !r.canComplete || s.mask != 0)
        return false;
    if (TopRun(s) != s.count)
        return false;
    return !std::binary_search(r.skipped.begin(), r.skipped.end(), s.Top());
}

// A complete bottle passes this test; CanPour and LegalMoves refuse it separately.
bool SolverBoard::CanGive(int b, const BottleState& s) const {
    return s.count > 0 && !rules_[b].immovable && !s.neighbourLock && !s.colourLock;
}

// The second comparison also turns away a locked extra bottle, whose capacity is 0.
bool SolverBoard::CanTake(int b, const BottleState& s) const {
    const BottleRules& r = rules_[b];
    return s.count != r.max_capacity && s.count < r.capacity && !s.neighbourLock && !s.colourLock;
}

bool SolverBoard::CanPour(const BoardState& state, int source, int target) const {
    if (source == target)
        return false;
    const BottleState& from = state[source];
    const BottleState& to = state[target];
    if (!CanGive(source, from) || !CanTake(target, to) || IsComplete(source, from))
        return false;
    return to.count == 0 || to.Top() == from.Top();
}

int SolverBoard::Pour(BoardState& state, int source, int target) const {
    BottleState& from = state[source];
    BottleState& to = state[target];
    // Pours what fits and leaves the rest: with capacity 4, 3 units in the target and a movable
    // run of 2, one unit moves.
    const int amount = std::min(rules_[target].capacity - to.count, MovableTop(from));
    const int8_t colour = from.units[from.count - 1];
    for (int i = 0; i < amount; ++i)
        to.units[to.count++] = colour;
    from.count = static_cast<uint8_t>(from.count - amount);
    if (from.mask != 0 && from.count > 0) {
        // The whole run now on top surfaces, hidden units included.
        const int top = from.count - 1;
        const int low = top - TopRun(from) + 1;
        // Sets the bits low to top. With 2 units left, both colour 1, low is 0 and run is binary
        // 11, so both are revealed. Shifting a 32-bit value by 32 is undefined, hence the separate
        // case for a full-width run.
        const uint32_t run = (top - low + 1 >= 32) ? ~0u : (((1u << (top - low + 1)) - 1) << low);
        from.mask &= ~run;
    }
    // A completed bottle opens colour locks anywhere on the board, but neighbour locks only
    // directly left and right of it. The -1 used for no unlock colour or no neighbour matches
    // nothing, as colours and indices start at 0.
    if (IsComplete(target, to)) {
        const int done = to.Top();
        const BottleRules& r = rules_[target];
        for (int b = 0; b < BottleCount(); ++b) {
            if (rules_[b].unlockColorId == done)
                state[b].colourLock = false;
            if (state[b].neighbourLock && (b == r.left || b == r.right))
                state[b].neighbourLock = false;
        }
    }
    return amount;
}

// A single-colour bottle that is not full, or that may not complete, still prevents the win. Locks
// are not looked at.
bool SolverBoard::IsWin(const BoardState& state) const {
    for (int b = 0; b < BottleCount(); ++b) {
        if (state[b].count != 0 && !IsComplete(b, state[b]))
            return false;
    }
    return true;
}

// Must accept the same pairs as CanPour, so a change to the pour rule belongs in both. The
// caller's vector is cleared and refilled, which lets a search reuse its storage.
void SolverBoard::LegalMoves(const BoardState& state, std::vector<Move>& out) const {
    out.clear();
    const int n = BottleCount();
    // Each bottle's side of the rule once, then only the colours are compared.
    std::array<int, kMaxBottles> takers;
    int takerCount = 0;
    for (int t = 0; t < n; ++t) {
        if (CanTake(t, state[t]))
            takers[takerCount++] = t;
    }
    for (int s = 0; s < n; ++s) {
        const BottleState& from = state[s];
        if (!CanGive(s, from) || IsComplete(s, from))
            continue;
        // CanGive has ruled out an empty source, so this is a real colour and not -1.
        const int colour = from.Top();
        for (int k = 0; k < takerCount; ++k) {
            const int t = takers[k];
            if (t != s && (state[t].count == 0 || state[t].Top() == colour))
                out.push_back({s, t});
        }
    }
}

// Writes one line per bottle, bottom unit first, with ? before a hidden unit: "0: ?3 5 5 /4" is
// three units in a bottle of capacity 4.
std::string SolverBoard::Dump(const BoardState& state) const {
    std::string text;
    for (int b = 0; b < BottleCount(); ++b) {
        text += std::to_string(b) + ":";
        for (int p = 0; p < state[b].count; ++p) {
            text += ' ';
            if (state[b].mask & (1u << p))
                text += '?';
            text += std::to_string(state[b].units[p]);
        }
        text += " /" + std::to_string(rules_[b].capacity);
        if (rules_[b].immovable)
            text += " fixed";
        if (state[b].neighbourLock || state[b].colourLock)
            text += " locked";
        text += '\n';
    }
    return text;
}

}  // namespace levelgen
