#pragma once
// Splitting and number reading for the compact level texts (rules, deliver
// bottles and bags, custom levels). A number must fill its whole piece.

#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace game {

// Every piece between separators, empty ones included ("1,,2" gives three).
inline std::vector<std::string_view> SplitText(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

template <typename T>
bool ReadWholeNumber(std::string_view text, T& value, int base = 10) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value, base);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace game
