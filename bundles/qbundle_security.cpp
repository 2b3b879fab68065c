/*
 * Turns bytes in memory or whole files into upper-case MD5 text, and cuts the fixed header off
 * bundle data. Memory and file variants end in the same hex formatter, so their results compare as
 * plain strings.
 */
#include "bundles/qbundle_security.h"

#include <algorithm>
#include <cctype>

#include "bundles/bundle_platform.h"
#include "engine/bundle_file.h"
#include "engine/crypto.h"

namespace game {

namespace {

std::string UpperHex(engine::ByteView digest) {
    std::string hex = engine::to_hex(digest);
    // The lambda takes unsigned char because std::toupper is undefined for negative char values.
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

}  // namespace

std::string QBundleSecurity::Md5Hex(engine::ByteView bytes) {
    return UpperHex(engine::md5(bytes));
}

std::string QBundleSecurity::GetCheckCode(engine::ByteView bytes) {
    return Md5Hex(bytes);
}

std::optional<std::string> QBundleSecurity::FileMd5Hex(const std::filesystem::path& file) {
    auto digest = engine::md5_file(file);
    if (!digest)
        return std::nullopt;
    return UpperHex(*digest);
}

std::future<std::optional<std::string>> QBundleSecurity::FileMd5HexAsync(
    std::filesystem::path file) {
    // The path moves into the task, so the worker does not depend on the caller's variables.
    return BundlePlatform::Workers().submit([file = std::move(file)] { return FileMd5Hex(file); });
}

std::optional<engine::Bytes> QBundleSecurity::StripHeader(engine::ByteView bytes) {
    // Input of exactly the header size passes and gives an empty result, not nullopt.
    if (bytes.size() < engine::kBundleFileHeaderSize)
        return std::nullopt;
    return engine::Bytes(bytes.begin() + engine::kBundleFileHeaderSize, bytes.end());
}

}  // namespace game
