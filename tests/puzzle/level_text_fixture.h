/*
 * Put enciphers a plain level text into an in-memory map, and the function returned by Source
 * looks it up and passes it to TextEncryptUtil::DecryptText. UsePackageKeys gives that class a
 * resource reader serving the same key and IV that Encipher uses, masked and in base64.
 */
#pragma once
// Level texts as the content build ships them: enciphered with the package's
// key, served by bundle and asset name and read back through the text cipher.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base64.h"
#include "engine/crypto.h"
#include "engine/json.h"
#include "framework/text_encrypt_util.h"
#include "puzzle/level_config.h"

namespace puzzle_test {

// Sixteen characters make an AES-128 key; the IV below is sixteen as well, one AES block, which
// CBC mode requires.
inline const std::string kKey = "Q7wLm2Rt9XvBz4Np";
inline const std::string kIv = "h3JdK8sV1cYq6TfW";

inline engine::ByteView View(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// XOR with the mask repeated along the text; applying the same mask to the decoded bytes restores
// it. The mask must not be empty, because its size is the divisor of the index.
inline std::string Mask(std::string_view text, std::string_view mask) {
    engine::Bytes out(text.begin(), text.end());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] ^= static_cast<std::uint8_t>(mask[i % mask.size()]);
    return engine::base64_encode(out);
}

// What the content build ships: the level text enciphered with the package's key.
inline std::string Encipher(std::string_view plain) {
    return engine::base64_encode(*engine::aes_cbc_encrypt(View(kKey), View(kIv), View(plain)));
}

inline void UsePackageKeys() {
    std::map<std::string, std::string> resources = {
        {"Encrypt/Key", Mask(kKey, game::TextEncryptUtil::GetMaskText())},
        {"Encrypt/IV", Mask(kIv, game::TextEncryptUtil::GetMaskText())}};
    // The lambda holds its own copy of the map, since the reader is still called after this
    // function has returned.
    game::TextEncryptUtil::SetResourceReader(
        [resources](std::string_view path) -> std::optional<std::string> {
            auto it = resources.find(std::string(path));
            if (it == resources.end())
                return std::nullopt;
            return it->second;
        });
}

inline std::string ListText(const std::vector<std::string>& lines) {
    return engine::dump_json(engine::Json{{"levels", lines}});
}

// Enciphered level files by bundle and asset, read back through the cipher.
class LevelFiles {
public:
    void Put(const std::string& bundle, const std::string& asset, const std::string& plain) {
        files_[{bundle, asset}] = Encipher(plain);
    }
    void Remove(const std::string& bundle, const std::string& asset) {
        files_.erase({bundle, asset});
    }
    // Stores the text without enciphering it, so a test can serve content that does not decrypt.
    void PutRaw(const std::string& bundle, const std::string& asset, const std::string& text) {
        files_[{bundle, asset}] = text;
    }
    game::LevelTextSource Source() {
        // Captures this, so the LevelFiles object must outlive the returned source. Later calls to
        // Put or Remove show through a source already handed out.
        return [this](const std::string& bundle,
                      const std::string& asset) -> std::optional<std::string> {
            // Counted before the lookup, so missing and unreadable assets count too. The key is
            // the asset name alone: equal names in two bundles share one counter.
            ++reads[asset];
            auto it = files_.find({bundle, asset});
            if (it == files_.end())
                return std::nullopt;
            try {
                return game::TextEncryptUtil::DecryptText(it->second);
            } catch (const std::exception&) {
                // A text that fails to decrypt looks to the caller just like a file that is not
                // there.
                return std::nullopt;
            }
        };
    }
    std::map<std::string, int> reads;

private:
    std::map<std::pair<std::string, std::string>, std::string> files_;
};

}  // namespace puzzle_test
