#pragma once
// Texts built into the package beside the bundles: "<package>/resources/<name>.json"
// (or ".txt"), asked for by a name without extension such as "Remote/RemoteManifest".

#include <optional>
#include <string>
#include <string_view>

namespace game {

class BuiltinResources {
public:
    // nullopt when the name is not a plain relative name or no such file exists.
    static std::optional<std::string> LoadText(std::string_view name);
};

}  // namespace game
