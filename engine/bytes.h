#pragma once
// Raw bytes as the crypto and encoding helpers take and give them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

Bytes to_bytes(std::string_view text);
std::string to_string(ByteView bytes);

// Two lowercase digits per byte.
std::string to_hex(ByteView bytes);
// 0 to 15 for a hex digit of either case, -1 otherwise.
int hex_value(char c);
// Either case; nullopt on an odd length or a character that is not a hex digit.
std::optional<Bytes> from_hex(std::string_view hex);

}  // namespace engine
