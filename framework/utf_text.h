#pragma once
// Conversions between UTF-8, UTF-16 and UTF-32 that never fail: whatever does not
// decode becomes U+FFFD, the way the platform's text readers treat bad bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// Ill-formed sequences become one U+FFFD per maximal ill-formed subpart.
std::u16string Utf8ToUtf16(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Well-formed UTF-8 comes back unchanged; everything else is repaired as above.
std::string SanitizeUtf8(std::string_view utf8);

enum class ByteOrder { Little, Big };
// Raw UTF-16 or UTF-32 bytes to UTF-8; a trailing partial unit becomes U+FFFD.
std::string Utf16BytesToUtf8(std::string_view bytes, ByteOrder order);
std::string Utf32BytesToUtf8(std::string_view bytes, ByteOrder order);

}  // namespace game
