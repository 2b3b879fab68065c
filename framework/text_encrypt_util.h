#pragma once
// The cipher of the data texts that ship in bundles (levels, libraries, layouts):
// Base64 of AES-CBC with PKCS#7. The key and IV are not in the program: they are
// two built-in package resources, masked with a text derived from the package
// identifier, and are unmasked anew for every call.
//
// Texts are UTF-8 here; the operations that the game defines on 16-bit units
// (Reverse) convert on the way.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {

// Why a data text could not be deciphered. The message never holds key material.
class TextCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a built-in text resource by its path ("Encrypt/Key"); nullopt when missing.
using ResourceReader = std::function<std::optional<std::string>(std::string_view path)>;

// Built-in resources as files below `root`, the package's "resources" folder:
// "Encrypt/Key" is root/Encrypt/Key.txt. Paths that would leave `root` are refused.
ResourceReader PackageResourceReader(std::filesystem::path root);

class TextEncryptUtil {
public:
    static constexpr std::string_view kKeyResource = "Encrypt/Key";
    static constexpr std::string_view kIvResource = "Encrypt/IV";

    // Throws TextCipherError on damaged Base64, a missing or damaged key resource,
    // a wrong key or IV length, a partial block or bad padding.
    static std::string DecryptText(std::string_view cipherText);

    // The 16-bit units in reverse order (a surrogate pair split by it becomes U+FFFD).
    static std::string Reverse(std::string_view text);
    // The package identifier without its dots, reversed.
    static std::string GetMaskText();
    // Base64-decodes, XORs with the repeating mask bytes, decodes as UTF-8. Throws
    // TextCipherError on bad Base64, or an empty mask with data to unmask.
    static std::string Unmask(std::string_view maskedBase64, std::string_view mask);
    static std::string Unmask(std::string_view maskedBase64);
    static std::string GetKeyText();
    static std::string GetIvText();

    // Where the built-in resources come from; the game sets it at start-up.
    static void SetResourceReader(ResourceReader reader);
    // Back to no reader: every resource is missing (tests).
    static void ResetResourceReader();
};

}  // namespace game
