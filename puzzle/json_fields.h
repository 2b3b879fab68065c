#pragma once
// Readers and writers shared by the puzzle records: saves come from disk, so a
// damaged field falls back to its default instead of losing the whole record.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace game {

// A float written as its shortest decimal text (0.85f as 0.85, not 0.8500000238418579).
engine::Json FloatToJson(float value);

// The whole numbers of an array member; elements that are not ints are skipped.
std::vector<int> ReadIntList(const engine::Json& object, std::string_view key);
std::vector<std::string> ReadTextList(const engine::Json& object, std::string_view key);

// An array of records read element by element with the record's own reader.
template <typename T, typename Read>
std::vector<T> ReadRecordList(const engine::Json& object, std::string_view key, Read read) {
    std::vector<T> out;
    if (!object.is_object())
        return out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    out.reserve(it->size());
    for (const auto& element : *it)
        out.push_back(read(element));
    return out;
}

}  // namespace game
