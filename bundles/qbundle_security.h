#pragma once
// Check codes of downloaded bundles: the MD5 of the whole file as 32 upper-case
// hexadecimal digits, compared exactly with the manifest row's text.

#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "engine/bytes.h"

namespace game {

class QBundleSecurity {
public:
    static std::string Md5Hex(engine::ByteView bytes);
    // The same as Md5Hex; used on the bytes of a download held in memory.
    static std::string GetCheckCode(engine::ByteView bytes);
    // nullopt when the file cannot be opened or read through.
    static std::optional<std::string> FileMd5Hex(const std::filesystem::path& file);
    // The same on a worker thread.
    static std::future<std::optional<std::string>> FileMd5HexAsync(std::filesystem::path file);
    // The bytes after the 16-byte file header; nullopt for a shorter input.
    static std::optional<engine::Bytes> StripHeader(engine::ByteView bytes);
};

}  // namespace game
