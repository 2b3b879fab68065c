/*
 * Converts floats for saving and reads lists back leniently: a missing or wrongly typed list reads
 * as empty, and unusable elements are dropped one by one.
 */
#include "puzzle/json_fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace game {

engine::Json FloatToJson(float value) {
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value))
        return 0.0;
    char buffer[32];
    // to_chars adds no terminating zero, so one is written by hand for strtod.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

std::vector<int> ReadIntList(const engine::Json& object, std::string_view key) {
    std::vector<int> out;
    if (!object.is_object())
        return out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    out.reserve(it->size());
    for (const auto& element : *it) {
        // Skipping closes the gap: [1, "x", 3] reads as 1, 3, so later positions shift.
        if (auto number = engine::json_detail::exact_number<int>(element))
            out.push_back(*number);
    }
    return out;
}

std::vector<std::string> ReadTextList(const engine::Json& object, std::string_view key) {
    std::vector<std::string> out;
    if (!object.is_object())
        return out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return out;
    for (const auto& element : *it) {
        if (element.is_string())
            out.push_back(element.get<std::string>());
    }
    return out;
}

}  // namespace game
