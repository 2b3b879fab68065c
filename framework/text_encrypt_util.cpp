#include "framework/text_encrypt_util.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/base64.h"
#include "engine/crypto.h"
#include "framework/package_identity.h"
#include "framework/utf_text.h"

namespace game {
namespace {

std::mutex reader_mutex;
ResourceReader& Reader() {
    static ResourceReader reader;
    return reader;
}

// Key material is wiped before its memory is given back.
template <typename Buffer>
void Wipe(Buffer& buffer) {
    volatile auto* p = reinterpret_cast<volatile unsigned char*>(buffer.data());
    for (size_t i = 0; i < buffer.size() * sizeof(buffer[0]); ++i)
        p[i] = 0;
}

template <typename Buffer>
struct WipeOnExit {
    Buffer& buffer;
    ~WipeOnExit() { Wipe(buffer); }
};

std::string LoadResource(std::string_view path) {
    ResourceReader reader;
    {
        std::lock_guard lock(reader_mutex);
        reader = Reader();
    }
    std::optional<std::string> text = reader ? reader(path) : std::nullopt;
    if (!text)
        throw TextCipherError("built-in resource " + std::string(path) + " is missing");
    // A file edited by hand keeps the editor's final newline.
    while (!text->empty() && std::string_view(" \t\r\n").find(text->back()) != std::string::npos)
        text->pop_back();
    return std::move(*text);
}

bool IsSafeRelative(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name())
        return false;
    return std::none_of(path.begin(), path.end(), [](const auto& part) {
        return part == ".." || part == "." || part.empty();
    });
}

// Drops a byte-order mark and decodes by it, as the platform's text reader does.
std::string ReadAsText(std::string_view bytes) {
    const auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
    using namespace std::string_view_literals;
    if (starts("\xEF\xBB\xBF"sv))
        return SanitizeUtf8(bytes.substr(3));
    if (starts("\xFF\xFE\x00\x00"sv))
        return Utf32BytesToUtf8(bytes.substr(4), ByteOrder::Little);
    if (starts("\x00\x00\xFE\xFF"sv))
        return Utf32BytesToUtf8(bytes.substr(4), ByteOrder::Big);
    if (starts("\xFF\xFE"sv))
        return Utf16BytesToUtf8(bytes.substr(2), ByteOrder::Little);
    if (starts("\xFE\xFF"sv))
        return Utf16BytesToUtf8(bytes.substr(2), ByteOrder::Big);
    return SanitizeUtf8(bytes);
}

}  // namespace

ResourceReader PackageResourceReader(std::filesystem::path root) {
    return [root = std::move(root)](std::string_view path) -> std::optional<std::string> {
        const std::filesystem::path relative{std::string(path) + ".txt"};
        if (!IsSafeRelative(relative))
            return std::nullopt;
        std::ifstream in(root / relative, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad())
            return std::nullopt;
        return text.str();
    };
}

std::string TextEncryptUtil::Reverse(std::string_view text) {
    if (text.empty())
        return {};
    std::u16string units = Utf8ToUtf16(text);
    std::reverse(units.begin(), units.end());
    return Utf16ToUtf8(units);
}

std::string TextEncryptUtil::GetMaskText() {
    std::string name(kPackageName);
    std::erase(name, '.');
    return Reverse(name);
}

std::string TextEncryptUtil::Unmask(std::string_view maskedBase64, std::string_view mask) {
    std::optional<engine::Bytes> bytes = engine::base64_decode(maskedBase64);
    if (!bytes)
        throw TextCipherError("masked text is not valid Base64");
    WipeOnExit<engine::Bytes> wipe{*bytes};
    if (mask.empty() && !bytes->empty())
        throw TextCipherError("empty mask");
    for (size_t i = 0; i < bytes->size(); ++i)
        (*bytes)[i] ^= static_cast<unsigned char>(mask[i % mask.size()]);
    return SanitizeUtf8(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::string TextEncryptUtil::Unmask(std::string_view maskedBase64) {
    return Unmask(maskedBase64, GetMaskText());
}

std::string TextEncryptUtil::GetKeyText() {
    std::string masked = LoadResource(kKeyResource);
    return Unmask(masked);
}

std::string TextEncryptUtil::GetIvText() {
    std::string masked = LoadResource(kIvResource);
    return Unmask(masked);
}

std::string TextEncryptUtil::DecryptText(std::string_view cipherText) {
    std::string key = GetKeyText();
    WipeOnExit<std::string> wipe_key{key};
    std::string iv = GetIvText();
    WipeOnExit<std::string> wipe_iv{iv};
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw TextCipherError("data-text key is not 16, 24 or 32 bytes");
    if (iv.size() != 16)
        throw TextCipherError("data-text IV is not 16 bytes");

    std::optional<engine::Bytes> data = engine::base64_decode(cipherText);
    if (!data)
        throw TextCipherError("cipher text is not valid Base64");
    if (data->empty() || data->size() % 16 != 0)
        throw TextCipherError("cipher text is not a whole number of blocks");

    const auto as_bytes = [](const std::string& s) {
        return engine::ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    std::optional<engine::Bytes> plain =
        engine::aes_cbc_decrypt(as_bytes(key), as_bytes(iv), *data);
    if (!plain)
        throw TextCipherError("cipher text does not decrypt (wrong key or damaged data)");
    return ReadAsText(
        std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
}

void TextEncryptUtil::SetResourceReader(ResourceReader reader) {
    std::lock_guard lock(reader_mutex);
    Reader() = std::move(reader);
}

void TextEncryptUtil::ResetResourceReader() {
    SetResourceReader(nullptr);
}

}  // namespace game
