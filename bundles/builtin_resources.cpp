/*
 * Looks a built-in text up under the package's resources folder, .json before .txt, and returns
 * the first file that opens.
 */
#include "bundles/builtin_resources.h"

#include <fstream>
#include <sstream>

#include "bundles/bundle_id.h"
#include "bundles/bundle_platform.h"

namespace game {

std::optional<std::string> BuiltinResources::LoadText(std::string_view name) {
    // Without a package folder the path would be relative to the working directory, so nothing is
    // read.
    if (!IsSafeBundleId(name) || BundlePlatform::PackageDir().empty())
        return std::nullopt;
    for (const char* extension : {".json", ".txt"}) {
        const auto file =
            BundlePlatform::PackageDir() / "resources" / (std::string(name) + extension);
        std::ifstream in(file, std::ios::binary);
        if (!in)
            continue;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
}

}  // namespace game
