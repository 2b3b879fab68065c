#include "bundles/android_asset_load_util.h"

#include <string>

#include "bundles/bundle_platform.h"
#include "framework/debug_tool.h"

namespace game {

std::optional<engine::Bytes> AndroidAssetLoadUtil::LoadAssetFile(std::string_view relativePath,
                                                                 int /*offset*/) {
    if (!BundlePlatform::IsAndroid()) {
        DebugTool::LogWarning(
            DebugTag::Android,
            "current platform is not Android\xEF\xBC\x8Cskip load: " + std::string(relativePath));
        return std::nullopt;
    }
    // No native bridge exists off Android; a port would call it here.
    DebugTool::LogError(DebugTag::QBundle,
                        "AndroidAssetLoadUtil load fail: " + std::string(relativePath));
    return std::nullopt;
}

}  // namespace game
