/*
 * Fills a 55-slot table from the seed's absolute value, then makes each value by subtracting one
 * slot from another and storing the result back. The other draws all go through RawDraw, so the
 * number and order of calls decide every later result.
 */
#include "puzzle/seeded_random.h"

#include <climits>

#include "framework/debug_tool.h"

namespace game {
namespace {

constexpr int32_t kBig = 2147483647;
constexpr int32_t kSeed = 161803398;

// Two's-complement wrap, as the libraries' generator did it.
int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

SeededRandom::SeededRandom(int seed) {
    // -INT_MIN does not fit an int, so that seed becomes INT_MAX. Seeds 5 and -5 give the same
    // sequence.
    const int32_t t = seed == INT_MIN ? INT_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = Sub(kSeed, t);
    table_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so i from 1 to 54 reaches slots 1 to 54 once each: 21, 42, 8
        // and so on.
        const int p = (21 * i) % 55;
        table_[p] = mk;
        mk = Sub(mj, mk);
        if (mk < 0)
            mk = Add(mk, kBig);
        mj = table_[p];
    }
    for (int round = 0; round < 4; ++round) {
        for (int i = 1; i < 56; ++i) {
            table_[i] = Sub(table_[i], table_[1 + (i + 30) % 55]);
            if (table_[i] < 0)
                table_[i] = Add(table_[i], kBig);
        }
    }
}

int SeededRandom::RawDraw() {
    if (++first_ >= 56)
        first_ = 1;
    if (++second_ >= 56)
        second_ = 1;
    int32_t v = Sub(table_[first_], table_[second_]);
    if (v == kBig)
        --v;
    if (v < 0)
        v = Add(v, kBig);
    table_[first_] = v;
    return v;
}

double SeededRandom::Sample() {
    return RawDraw() * (1.0 / kBig);
}

int SeededRandom::Next(int max) {
    if (max < 0) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Random Next: max {0} < 0", max);
        return 0;
    }
    return static_cast<int>(Sample() * max);
}

int SeededRandom::Next(int min, int max) {
    if (min > max) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Random Next: min {0} > max {1}", min, max);
        return min;
    }
    // Held in 64 bits because max - min can exceed an int. An empty range still uses up a draw.
    const int64_t range = static_cast<int64_t>(max) - min;
    return static_cast<int>(min + static_cast<int64_t>(Sample() * static_cast<double>(range)));
}

}  // namespace game
