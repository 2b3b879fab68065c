#pragma once
// Bundle ids become file paths, so only plain relative ids are accepted.

#include <string_view>

namespace game {

// Segments of letters, digits, '_', '-' and '.', joined by '/'; no empty, "." or
// ".." segment, so no absolute path, no backslash and no way out of a root.
bool IsSafeBundleId(std::string_view bundleId);

// True when `path` lies inside `root` (both made absolute and normal first).
bool IsPathInside(std::string_view path, std::string_view root);

}  // namespace game
