#pragma once
// Start-up and reset of the whole bundle system.

#include <filesystem>

namespace game {

class BundleSystem {
public:
    // What the application runs before anything asks for a bundle: the folders,
    // then the bundle settings.
    static void Start(std::filesystem::path packageDir, std::filesystem::path dataDir);
    // Forgets every loader, manifest, download and the host object (tests, or a
    // full restart of the game). Needs the engine that hosts them to be alive.
    static void Reset();
};

}  // namespace game
