#pragma once
// UTF-8 reading and writing that never fails: whatever does not decode becomes
// U+FFFD, one per maximal ill-formed subpart, the way text readers treat bad bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point at `pos` and moves past it; an ill-formed sequence gives
// U+FFFD and stops at the first byte that cannot continue it. `pos` < s.size().
char32_t next_utf8(std::string_view s, std::size_t& pos);

// Appends `c`; surrogates and values past U+10FFFF are written as U+FFFD.
void append_utf8(std::string& out, char32_t c);

std::u32string decode_utf8(std::string_view s);

}  // namespace engine
