#pragma once
// Ciphers and digests the game needs for its server traffic, level texts and
// content check codes. None of these throws; each is safe to call from any thread.

#include "engine/bytes.h"

#include <filesystem>
#include <optional>

namespace engine {

// AES in CBC mode with PKCS#7 padding. The key's length picks AES-128, -192 or
// -256 (16, 24 or 32 bytes); the IV is 16 bytes. nullopt on any other key or IV
// length, and from decrypt also on a ciphertext that is empty, not whole blocks,
// or whose padding is wrong (a wrong key usually shows as that).
std::optional<Bytes> aes_cbc_encrypt(ByteView key, ByteView iv, ByteView plaintext);
std::optional<Bytes> aes_cbc_decrypt(ByteView key, ByteView iv, ByteView ciphertext);

// 16 raw bytes; to_hex() gives the check code text.
Bytes md5(ByteView data);
// Reads the file in chunks; nullopt if it cannot be opened or read through.
std::optional<Bytes> md5_file(const std::filesystem::path& path);

// 48 raw bytes. Any key length is allowed, including empty.
Bytes hmac_sha384(ByteView key, ByteView message);

}  // namespace engine
