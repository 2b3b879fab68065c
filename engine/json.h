#pragma once
// JSON for the whole game: an ordered object type, so records serialise their
// members in declaration order, and readers that fall back to defaults.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

// Parses text; nullopt on any syntax error (never throws).
std::optional<Json> parse_json(std::string_view text);

// Compact when indent < 0, otherwise pretty with that many spaces. Invalid UTF-8
// is replaced rather than thrown on, so a bad string never loses a whole save.
std::string dump_json(const Json& value, int indent = -1);

// Reads member `key` of an object as T; the fallback when the member is missing,
// null or of another type.
template <typename T>
T json_get(const Json& object, std::string_view key, T fallback) {
    if (!object.is_object()) return fallback;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    try {
        return it->template get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

}  // namespace engine
