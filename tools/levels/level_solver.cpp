/*
 * Searches depth first for a winning list of pours and replays such a list through the game's own
 * code. A game is first turned into a SolverBoard, then Search expands boards from the start
 * position, using hashed keys in a SeenSet to skip those met before. SetupGame and ReplayWins work
 * on the real game class instead, so a solution found on the compact board is confirmed by
 * separate rules code. Each Solve call starts with an empty seen set and shares nothing with
 * earlier calls.
 */
#include "tools/levels/level_solver.h"

#include <algorithm>
#include <utility>

namespace levelgen {
namespace {

// Stands in for a whole board in the seen set. Boards themselves are not stored there, so two
// count as the same when both halves agree.
struct Key {
    uint64_t a = 0;
    uint64_t b = 0;
    bool operator==(const Key&) const = default;
};

// Spreads every input bit over the result. Each step can be undone (shifts with xor, products with
// odd constants), so different inputs give different outputs.
uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Covers all that sets one bottle apart in the search: unit count, units by position, mask and
// both locks. A field added to BottleState that affects the rules must be mixed in here too, or
// different boards would share a key.
Key HashBottle(const BottleState& s) {
    uint64_t a = 0x9e3779b97f4a7c15ULL ^ s.count;
    uint64_t b = 0xc2b2ae3d27d4eb4fULL ^ (uint64_t{s.count} << 8);
    for (int p = 0; p < s.count; ++p) {
        // The cast to an unsigned byte stops a negative unit from spreading its sign over the
        // upper bits, and adding 1 keeps the value above zero.
        const uint64_t u = static_cast<uint8_t>(s.units[p]) + 1;
        a = Mix(a ^ (u << 16) ^ p);
        b = Mix(b + u * 0x100000001b3ULL + p);
    }
    // The locks take the two lowest bits and the mask sits above them: mask 5 with only the colour
    // lock gives 5 * 4 + 1 = 21.
    const uint64_t extra =
        (uint64_t{s.mask} << 2) | (s.neighbourLock ? 2 : 0) | (s.colourLock ? 1 : 0);
    return {Mix(a ^ extra), Mix(b + extra * 0x2545f4914f6cdd1dULL)};
}

// Open addressing over 128-bit keys; a zero first half marks a free slot.
class SeenSet {
public:
    SeenSet() : slots_(1 << 12) {}
    // True when the key was not there before.
    bool Insert(Key key) {
        // Zero marks a free slot, so a real key with a zero half is stored under 1. Contains must
        // make the same change or it would miss such keys.
        if (key.a == 0)
            key.a = 1;
        // Keeps the table at most half full: with 4096 slots, the insert after 2048 keys doubles
        // it first. The free slots are what ends the probe loops.
        if ((size_ + 1) * 2 > slots_.size())
            Grow();
        return Place(slots_, key);
    }
    bool Contains(Key key) const {
        if (key.a == 0)
            key.a = 1;
        const size_t mask = slots_.size() - 1;
        // Keys are never removed, so reaching a free slot proves the key absent. Masking in place
        // of a remainder needs a slot count that is a power of two.
        for (size_t i = key.b & mask;; i = (i + 1) & mask) {
            if (slots_[i].a == 0)
                return false;
            if (slots_[i] == key)
                return true;
        }
    }

private:
    bool Place(std::vector<Key>& slots, Key key) {
        const size_t mask = slots.size() - 1;
        for (size_t i = key.b & mask;; i = (i + 1) & mask) {
            if (slots[i].a == 0) {
                slots[i] = key;
                ++size_;
                return true;
            }
            if (slots[i] == key)
                return false;
        }
    }
    void Grow() {
        std::vector<Key> bigger(slots_.size() * 2);
        // Place counts every key again as it moves over, so the count starts from zero.
        size_ = 0;
        for (const Key& k : slots_) {
            if (k.a != 0)
                Place(bigger, k);
        }
        slots_ = std::move(bigger);
    }

    std::vector<Key> slots_;
    size_t size_ = 0;
};

// Meant for one Run: the seen set is not cleared afterwards. The board is held by reference and
// must outlive the search.
class Search {
public:
    Search(const SolverBoard& board, const SolveLimits& limits) : board_(board), limits_(limits) {
        const auto& cls = board.SwapClass();
        int classes = 0;
        // Class numbers start at 0, so the highest plus one is the number of groups: classes 0, 0,
        // 1 give the groups {0, 1} and {2}.
        for (int c : cls)
            classes = std::max(classes, c + 1);
        groups_.resize(classes);
        for (int b = 0; b < board.BottleCount(); ++b)
            groups_[cls[b]].push_back(b);
    }

    SolveResult Run() {
        SolveResult result;
        struct Child {
            BoardState state;
            Move move;
            int score = 0;
        };
        struct Frame {
            std::vector<Child> children;
            size_t next = 0;
        };
        // An explicit stack replaces recursion, so a long line of pours cannot exhaust the call
        // stack. The path holds one move for each frame above the root.
        std::vector<Frame> stack;
        std::vector<Move> path;
        std::vector<Move> legal;

        // Expands a board: false when it was seen before.
        auto expand = [&](const BoardState& state) -> bool {
            // The board is marked as seen before its children are made, so pours that lead back to
            // it are cut off and the search ends.
            if (!seen_.Insert(KeyOf(state)))
                return false;
            ++result.nodes;
            Frame frame;
            board_.LegalMoves(state, legal);
            for (const Move& m : legal) {
                Child child{state, m, 0};
                // These facts about the source are read first because Pour changes the child's
                // copy, and the score compares before with after.
                const int runBefore = board_.TopRun(state[m.source]);
                const uint32_t maskBefore = state[m.source].mask;
                const bool pureBefore = board_.IsPure(state[m.source]);
                const bool intoEmpty = state[m.target].count == 0;
                if (intoEmpty && pureBefore &&
                    board_.SwapClass()[m.source] == board_.SwapClass()[m.target])
                    continue;  // the same board with two bottles swapped
                const int amount = board_.Pour(child.state, m.source, m.target);
                // Drops known boards early to save sorting and storing them. A sibling's subtree
                // may still reach this child first, so expand tests again.
                if (seen_.Contains(KeyOf(child.state)))
                    continue;
                // The score sets only the order of trying, never what is tried. Moving a whole run
                // onto a filled bottle scores 100 + 50 = 150, or 1150 if that completes the
                // target; a partly mixed source poured into an empty bottle starts at 10.
                int score = 0;
                if (board_.IsComplete(m.target, child.state[m.target]))
                    score += 1000;
                if (board_.Rules(m.target).immovable)
                    score += 400;
                if (!intoEmpty) {
                    score += 100;
                    if (amount == runBefore)
                        score += 50;
                } else {
                    score += pureBefore ? 1 : 10;
                }
                if (child.state[m.source].count == 0)
                    score += 20;
                if (child.state[m.source].mask != maskBefore)
                    score += 30;
                child.score = score;
                frame.children.push_back(std::move(child));
            }
            // A stable sort keeps equal scores in the order LegalMoves gave, so the same board
            // gives the same solution each time.
            std::stable_sort(frame.children.begin(), frame.children.end(),
                             [](const Child& x, const Child& y) { return x.score > y.score; });
            stack.push_back(std::move(frame));
            return true;
        };

        if (board_.IsWin(board_.Start())) {
            result.status = SolveStatus::Solved;
            return result;
        }
        expand(board_.Start());
        while (!stack.empty()) {
            // Tested before each step and with a strict comparison: a limit of 10 gives up once an
            // 11th board has been expanded.
            if (result.nodes > limits_.maxNodes) {
                result.status = SolveStatus::GaveUp;
                return result;
            }
            Frame& top = stack.back();
            if (top.next >= top.children.size()) {
                stack.pop_back();
                // The root frame was reached by no move, so the path is already empty when it is
                // popped.
                if (!path.empty())
                    path.pop_back();
                continue;
            }
            Child& child = top.children[top.next++];
            if (board_.IsWin(child.state)) {
                path.push_back(child.move);
                result.status = SolveStatus::Solved;
                result.moves = std::move(path);
                return result;
            }
            // Copied out because expand pushes onto the stack, which may reallocate it and leave
            // top and child dangling.
            const Move move = child.move;
            // The child's board is no longer needed in its frame once expanded.
            BoardState state = std::move(child.state);
            // A board already seen adds no frame, so its move must not enter the path either.
            if (expand(state))
                path.push_back(move);
        }
        result.status = SolveStatus::Unsolvable;
        return result;
    }

private:
    Key KeyOf(const BoardState& state) {
        Key key{0x51af3c0de5ULL, 0x7e57ab1eULL};
        std::vector<Key>& members = scratch_;
        for (const auto& group : groups_) {
            members.clear();
            for (int b : group)
                members.push_back(HashBottle(state[b]));
            // Sorting makes the key independent of which of several interchangeable bottles holds
            // what. Without it, each swap would count as a new board.
            if (members.size() > 1)
                std::sort(members.begin(), members.end(), [](const Key& x, const Key& y) {
                    return x.a != y.a ? x.a < y.a : x.b < y.b;
                });
            for (const Key& m : members) {
                key.a = Mix(key.a ^ m.a);
                key.b = Mix(key.b + m.b);
            }
            // Marks the end of a group, so the same bottle hashes split differently between groups
            // do not give the same key.
            key.a = Mix(key.a + 0x3c6ef372fe94f82bULL);
            key.b = Mix(key.b ^ 0xa54ff53a5f1d36f1ULL);
        }
        return key;
    }

    const SolverBoard& board_;
    SolveLimits limits_;
    std::vector<std::vector<int>> groups_;
    std::vector<Key> scratch_;
    SeenSet seen_;
};

}  // namespace

const char* SolveStatusName(SolveStatus status) {
    switch (status) {
        case SolveStatus::Solved:
            return "solved";
        case SolveStatus::Unsolvable:
            return "unsolvable";
        case SolveStatus::GaveUp:
            return "gave up";
        case SolveStatus::NotCovered:
            return "not covered";
    }
    return "?";
}

SolveResult Solve(const SolverBoard& board, const SolveLimits& limits) {
    return Search(board, limits).Run();
}

SolveResult Solve(const game::WaterGame& game, const SolveLimits& limits) {
    std::string error;
    std::optional<SolverBoard> board = SolverBoard::FromGame(game, &error);
    if (!board) {
        SolveResult result;
        result.status = SolveStatus::NotCovered;
        // Keeps a board the solver cannot model apart from one it searched and found unsolvable.
        result.error = error;
        return result;
    }
    return Solve(*board, limits);
}

bool SetupGame(game::WaterGame& game, const game::WaterLevelData& level,
               game::GamePlayMode playMode, bool extraBottleOpen) {
    game.SetupMainLevel(game::GameStartEntrance::ColdStart, playMode, extraBottleOpen ? 1 : 2,
                        "level_tool");
    return game.SetupLevel(level, !extraBottleOpen);
}

bool ReplayWins(const game::WaterLevelData& level, game::GamePlayMode playMode,
                const std::vector<Move>& moves, bool extraBottleOpen, std::string* error) {
    game::WaterGame game;
    if (!SetupGame(game, level, playMode, extraBottleOpen)) {
        if (error)
            *error = "the game refuses the level";
        return false;
    }
    return ReplayWins(std::move(game), moves, error);
}

// The game is taken by value, so the caller's board stays as it was. The first failure ends the
// replay and its text names the move, counted from 0.
bool ReplayWins(game::WaterGame game, const std::vector<Move>& moves, std::string* error) {
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    std::vector<game::PackData> packs;
    for (size_t i = 0; i < moves.size(); ++i) {
        const Move& m = moves[i];
        // A win with moves left over counts as a failure, so an accepted list ends exactly at the
        // win.
        if (game.IsWin)
            return fail("won before move " + std::to_string(i));
        // The source is checked here because the next test indexes Bottles with it.
        if (m.source < 0 || m.source >= static_cast<int>(game.Bottles.size()))
            return fail("move " + std::to_string(i) + " names no bottle");
        if (game.Bottles[m.source].IsComplete())
            return fail("move " + std::to_string(i) + " taps a complete bottle");
        if (!game.TryPour(m.source, m.target, packs))
            return fail("move " + std::to_string(i) + " is refused");
    }
    // With an empty move list the loop does nothing, and the starting board itself must count as
    // won.
    if (!game.CheckWin())
        return fail("not won after the last move");
    return true;
}

// Two moves, 0 to 3 and 2 to 0, give "0>3 2>0"; no moves give an empty text.
std::string MovesText(const std::vector<Move>& moves) {
    std::string text;
    for (const Move& m : moves) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(m.source) + ">" + std::to_string(m.target);
    }
    return text;
}

}  // namespace levelgen
