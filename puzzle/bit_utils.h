#pragma once
// Bit toolkit behind the hidden-layer masks of bottles. Values are 32-bit sets
// held in an int; bit 0 is the least significant.

#include <cstdint>

namespace game {

class BitUtils {
public:
    // Bits from..to of value moved down to bit 0; 0 with a log for a range outside 0..31.
    static int GetBits(int value, int from, int to);
    // Replaces bits from..to by field; false with a log "Invalid range" and no change otherwise.
    static bool SetBits(int& value, int from, int to, int field);

    // Bit numbers use their low five bits, as a 32-bit shift does.
    static bool TestBit(int value, int n);
    static void SetBit(int& value, int n);
    static void ClearBit(int& value, int n);
    static void ToggleBit(int& value, int n);

    // The lowest n bits set: 0 for n <= 0, every bit for n >= 32.
    static int LowMask(int n);
    // The highest set bit alone; 0 for 0 and for negative values.
    static int HighestBit(int value);
    // Set bits of a positive value; 0 for 0 and for negative values.
    static int Count(int value);
};

}  // namespace game
