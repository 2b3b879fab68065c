/*
 * Wraps the JSON library so that malformed text gives an empty optional instead of an exception.
 * Both parse functions share parse_checked(), which measures nesting on the raw text before the
 * recursive value type is ever built.
 */
#include "engine/json.h"

#include <cmath>

namespace engine {
namespace {

// Copying, comparing and dumping a value recurse once per level, so a hostile
// answer of a few hundred kilobytes of '[' would overflow the stack later on.
constexpr int max_depth = 512;

// Brackets inside strings do not count, so escapes are followed to find where a string really
// ends. Unmatched closing brackets are left for the parser to reject.
bool nested_too_deep(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

template <typename J>
std::optional<J> parse_checked(std::string_view text) {
    if (nested_too_deep(text))
        return std::nullopt;
    // The last argument turns exceptions off; a syntax error then comes back as a discarded value.
    J value = J::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

}  // namespace

bool json_is_finite(const Json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

std::vector<double> json_numbers(const Json& value) {
    if (json_is_finite(value))
        return {value.get<double>()};
    std::vector<double> out;
    if (!value.is_array())
        return out;
    for (const Json& item : value) {
        // One bad item empties the whole list: [1, null, 3] gives nothing, not {1, 3}.
        if (!json_is_finite(item))
            return {};
        out.push_back(item.get<double>());
    }
    return out;
}

std::optional<Json> parse_json(std::string_view text) {
    return parse_checked<Json>(text);
}

std::optional<SortedJson> parse_sorted_json(std::string_view text) {
    return parse_checked<SortedJson>(text);
}

std::string dump_json(const Json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dump_json(const SortedJson& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
