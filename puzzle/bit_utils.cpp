/*
 * Reads and changes single bits and bit ranges of an int. All the work is done on the unsigned
 * form, where shifting into or out of bit 31 is well defined, and Bits and Value convert at the
 * edges. Range methods check their limits first; single-bit methods wrap the bit number instead,
 * so bit 33 means bit 1.
 */
#include "puzzle/bit_utils.h"

#include <bit>

#include "framework/debug_tool.h"

namespace game {
namespace {

uint32_t Bits(int value) {
    return static_cast<uint32_t>(value);
}
int Value(uint32_t bits) {
    return static_cast<int>(bits);
}
uint32_t Shifted(int n) {
    return 1u << (static_cast<unsigned>(n) & 31u);
}

uint32_t WidthMask(int width) {
    if (width <= 0)
        return 0;
    // Shifting a 32-bit value by 32 is undefined in C++, and the range 0..31 asks for just that
    // width.
    if (width >= 32)
        return ~0u;
    return (1u << width) - 1u;
}

bool ValidRange(int from, int to) {
    return from >= 0 && to < 32 && to >= from;
}

}  // namespace

int BitUtils::GetBits(int value, int from, int to) {
    if (!ValidRange(from, to)) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "No Such Bits:{0}", value);
        return 0;
    }
    // Value 44 (binary 101100) with range 2..4 gives 11 after the shift and 3 under the mask 7.
    return Value((Bits(value) >> from) & WidthMask(to - from + 1));
}

bool BitUtils::SetBits(int& value, int from, int to, int field) {
    if (!ValidRange(from, to)) {
        DebugTool::LogError(DebugTag::GamePlay, "Invalid range");
        return false;
    }
    // The mask also cuts a field that is too wide, so bits outside the range stay as they were.
    const uint32_t mask = WidthMask(to - from + 1) << from;
    value = Value((Bits(value) & ~mask) | ((Bits(field) << from) & mask));
    return true;
}

bool BitUtils::TestBit(int value, int n) {
    return (Bits(value) & Shifted(n)) != 0;
}
void BitUtils::SetBit(int& value, int n) {
    value = Value(Bits(value) | Shifted(n));
}
void BitUtils::ClearBit(int& value, int n) {
    value = Value(Bits(value) & ~Shifted(n));
}
void BitUtils::ToggleBit(int& value, int n) {
    value = Value(Bits(value) ^ Shifted(n));
}

int BitUtils::LowMask(int n) {
    return Value(WidthMask(n));
}

int BitUtils::HighestBit(int value) {
    if (value <= 0)
        return 0;
    // 44 gives 32.
    return Value(std::bit_floor(Bits(value)));
}

int BitUtils::Count(int value) {
    if (value <= 0)
        return 0;
    return std::popcount(Bits(value));
}

}  // namespace game
