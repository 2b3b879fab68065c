#pragma once
// JSON for the whole game: an ordered object type, so records serialise their
// members in declaration order, and readers that fall back to defaults.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

using Json = nlohmann::ordered_json;
// Objects kept sorted by member name. The ordered type finds and adds a member by looking
// at each one in turn, so an outside object of many thousand members takes seconds to
// read; this one takes log time.
using SortedJson = nlohmann::json;

// Parses text; nullopt on any syntax error or on arrays and objects nested more
// than 512 deep (never throws).
std::optional<Json> parse_json(std::string_view text);
std::optional<SortedJson> parse_sorted_json(std::string_view text);

// Compact when indent < 0, otherwise pretty with that many spaces. Invalid UTF-8
// is replaced rather than thrown on, so a bad string never loses a whole save.
std::string dump_json(const Json& value, int indent = -1);
std::string dump_json(const SortedJson& value, int indent = -1);

// A number that is neither infinite nor NaN.
bool json_is_finite(const Json& value);
// A finite number or an array of finite numbers, as a list; empty when it is neither.
std::vector<double> json_numbers(const Json& value);

namespace json_detail {

template <typename T>
concept Number = std::is_floating_point_v<T> ||
    (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
     !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
     !std::is_same_v<T, char32_t>);

// The library alone reads true as 1, wraps integers that do not fit and casts
// 1e300 to int (undefined); a bad save must give the fallback instead.
template <Number T>
std::optional<T> exact_number(const Json& value) {
    if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            return std::nullopt;
        const double d = value.template get<double>();
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(d);
    } else {
        if (value.is_number_unsigned()) {
            const auto u = value.template get<std::uint64_t>();
            if (!std::in_range<T>(u))
                return std::nullopt;
            return static_cast<T>(u);
        }
        if (value.is_number_integer()) {
            const auto i = value.template get<std::int64_t>();
            if (!std::in_range<T>(i))
                return std::nullopt;
            return static_cast<T>(i);
        }
        if (!value.is_number_float())
            return std::nullopt;
        // Whole numbers written as 12.0 still count; 12.5 is not an integer.
        const double d = value.template get<double>();
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double past_high = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (!std::isfinite(d) || d != std::trunc(d) || d < low || d >= past_high) {
            return std::nullopt;
        }
        return static_cast<T>(d);
    }
}

}  // namespace json_detail

// Reads member `key` of an object as T; the fallback when the member is missing,
// null or of another type. Numbers must fit T: a fraction, true or 3e9 do not fit
// an int.
template <typename T>
T json_get(const Json& object, std::string_view key, T fallback) {
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if constexpr (json_detail::Number<T>) {
        return json_detail::exact_number<T>(*it).value_or(fallback);
    } else {
        try {
            return it->template get<T>();
        } catch (const nlohmann::json::exception&) {
            return fallback;
        }
    }
}

}  // namespace engine
