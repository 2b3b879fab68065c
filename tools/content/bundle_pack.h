#pragma once
// Packs one bundle: every asset made from its sources (texts as they are or
// enciphered, SVGs rendered, atlases packed, sounds synthesised) and written with
// the engine's bundle writer, with the game's 16-byte file header.

#include <optional>
#include <string>

#include "engine/bytes.h"
#include "tools/content/bundle_source.h"

namespace content {

struct CipherKeys {
    std::string key;
    std::string iv;
};

// The bundle file's bytes; nothing, with `error` naming the bundle and the asset,
// when an asset cannot be made.
std::optional<engine::Bytes> PackBundle(const BundleSource& bundle, const CipherKeys& keys,
                                        std::string* error);

// The bytes of one asset as the bundle stores them.
std::optional<engine::Bytes> MakeAsset(const AssetSource& asset, const CipherKeys& keys,
                                       std::string* error);

}  // namespace content
