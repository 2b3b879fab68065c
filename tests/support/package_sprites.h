#pragma once
// Sprites that content templates name as "<bundle id>:<sprite name>", read straight from
// the package's bundle files, for tests that place templates without the bundle system.
// Install() makes it the templates' sprite source until the object goes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/atlas_asset.h"
#include "engine/bundle_file.h"
#include "engine/component_registry.h"
#include "support/package_dir.h"

namespace testing_support {

class PackageSprites {
public:
    PackageSprites() = default;
    PackageSprites(const PackageSprites&) = delete;
    PackageSprites& operator=(const PackageSprites&) = delete;
    ~PackageSprites() {
        if (installed_)
            engine::component_registry().set_sprite_source({});
    }

    void Install() {
        installed_ = true;
        engine::component_registry().set_sprite_source(
            [this](std::string_view name) { return Find(name); });
    }

    std::optional<engine::Sprite> Find(std::string_view name) {
        const std::size_t colon = name.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::string id(name.substr(0, colon));
        auto it = bundles_.find(id);
        if (it == bundles_.end()) {
            Loaded loaded;
            loaded.bundle = engine::Bundle::load_from_file(
                PackageDir() / "bundles" / (id + ".u3d"), engine::kBundleFileHeaderSize);
            it = bundles_.emplace(id, std::move(loaded)).first;
        }
        if (!it->second.bundle)
            return std::nullopt;
        return it->second.sprites.find(*it->second.bundle, name.substr(colon + 1));
    }

private:
    struct Loaded {
        std::unique_ptr<engine::Bundle> bundle;
        engine::BundleSprites sprites;
    };
    std::map<std::string, Loaded, std::less<>> bundles_;
    bool installed_ = false;
};

}  // namespace testing_support
