#pragma once
// Who the app is: build constants shared by the game and the content build. The
// content build masks the data-text key with a text derived from kPackageName, so
// changing it means rebuilding the content.

#include <string_view>

namespace game {

inline constexpr std::string_view kPackageName = "com.kelpo.colorsort";
// The last dot-separated field is the build number.
inline constexpr std::string_view kAppVersionName = "1.0.1";

}  // namespace game
