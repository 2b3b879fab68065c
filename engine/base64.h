#pragma once
// Base64 with the standard alphabet and '=' padding.

#include "engine/bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string base64_encode(ByteView data);

// Strict: nullopt unless the text is exactly what base64_encode would write for
// some bytes. A length that is not a multiple of 4, a character outside the
// alphabet (whitespace and the URL-safe '-' and '_' included), misplaced padding
// or non-zero bits left over before the padding are all rejected.
std::optional<Bytes> base64_decode(std::string_view text);

}  // namespace engine
