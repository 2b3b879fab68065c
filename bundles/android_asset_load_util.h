#pragma once
// Raw bytes of a file inside the Android application package, which cannot be
// opened as an ordinary file there. Elsewhere it declines.

#include <optional>
#include <string_view>

#include "engine/bytes.h"

namespace game {

class AndroidAssetLoadUtil {
public:
    // The file (relative to the package's bundle folder) from `offset` to its end,
    // or nullopt after one log line.
    static std::optional<engine::Bytes> LoadAssetFile(std::string_view relativePath, int offset);
};

}  // namespace game
