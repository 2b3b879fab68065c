#pragma once
// The writing side of the game's data-text cipher: data texts enciphered the way
// the game deciphers them (Base64 of AES-CBC with PKCS#7 padding, the key's
// length choosing AES-128/192/256), and the key resources masked with the text
// derived from the package identifier.

#include <optional>
#include <string>
#include <string_view>

namespace content {

// Nothing when the key is not 16, 24 or 32 bytes or the IV not 16.
std::optional<std::string> EncipherDataText(std::string_view plain, std::string_view key,
                                            std::string_view iv);

// Base64 of the text's UTF-8 bytes XOR the repeating mask bytes: the stored
// form of "Encrypt/Key" and "Encrypt/IV". Masking is its own inverse.
std::string MaskText(std::string_view text, std::string_view mask);

// The mask of this game: its package identifier without dots, reversed.
std::string PackageMask();

}  // namespace content
