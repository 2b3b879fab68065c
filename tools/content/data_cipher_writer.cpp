/*
 * Produces the stored forms of the data texts and key resources, both as Base64 text so that
 * arbitrary bytes survive in a text asset.
 */
#include "tools/content/data_cipher_writer.h"

#include "engine/base64.h"
#include "engine/crypto.h"
#include "framework/text_encrypt_util.h"

namespace content {
namespace {

engine::ByteView View(std::string_view text) {
    return engine::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

std::optional<std::string> EncipherDataText(std::string_view plain, std::string_view key,
                                            std::string_view iv) {
    // Lengths are checked in bytes before the cipher runs; a cipher failure gives the same empty
    // result.
    if ((key.size() != 16 && key.size() != 24 && key.size() != 32) || iv.size() != 16)
        return std::nullopt;
    std::optional<engine::Bytes> cipher = engine::aes_cbc_encrypt(View(key), View(iv), View(plain));
    if (!cipher)
        return std::nullopt;
    return engine::base64_encode(*cipher);
}

std::string MaskText(std::string_view text, std::string_view mask) {
    engine::Bytes bytes(text.begin(), text.end());
    // The empty test also guards the modulo below against division by zero. With a 3-byte mask,
    // byte 4 of the text uses mask byte 1.
    if (!mask.empty()) {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] ^= static_cast<std::uint8_t>(mask[i % mask.size()]);
    }
    return engine::base64_encode(bytes);
}

std::string PackageMask() {
    // The game's own derivation, so the two can never drift apart.
    return game::TextEncryptUtil::GetMaskText();
}

}  // namespace content
