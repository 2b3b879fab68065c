#pragma once
// The seeded random source of every level choice: a subtractive generator whose
// draws must match the stored level libraries bit for bit, so all arithmetic
// wraps at 32 bits exactly as the libraries were made.

#include <array>
#include <cstdint>

namespace game {

class SeededRandom {
public:
    explicit SeededRandom(int seed);

    // The next raw value in [0, 2147483647).
    int RawDraw();
    // RawDraw scaled into [0, 1).
    double Sample();
    // [0, max); 0 with a log for a negative max.
    int Next(int max);
    // [min, max); min with a log when min > max.
    int Next(int min, int max);

private:
    std::array<int32_t, 56> table_{};
    int first_ = 0;
    int second_ = 21;
};

}  // namespace game
