#pragma once
// Delivery bags of the deliver levels: each open bag asks for one colour and
// takes complete bottles of it; a packing is reported as a PackData.

#include <vector>

#include "engine/json.h"

namespace game {

struct BagData {
    int index = 0;   // bag number 0 to 3
    int color = -1;  // -1: asks for nothing
    bool isValid = false;

    BagData() = default;
    BagData(int index, int color, bool isValid) : index(index), color(color), isValid(isValid) {}

    void SetColor(int value) { color = value; }
    BagData Clone() const { return *this; }
    bool operator==(const BagData&) const = default;
};

void to_json(engine::Json& j, const BagData& bag);
void from_json(const engine::Json& j, BagData& bag);

// One bottle packed into one bag; not saved.
struct PackData {
    int bagIndex = 0;
    int bottleIndex = 0;
    int nextColor = -1;                 // what the bag asks for next; -1 when the queue is used up
    std::vector<int> uncoveredBottles;  // bottles whose cover went down one step

    bool operator==(const PackData&) const = default;
};

}  // namespace game
