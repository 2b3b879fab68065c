#pragma once
// What the bundle system takes from the running game: the package and data
// folders, worker threads for file work, the web client and network
// reachability. Start-up sets the folders; tests reset everything.

#include <filesystem>

#include "engine/thread_pool.h"
#include "engine/web.h"

namespace game {

class BundlePlatform {
public:
    // The read-only package folder and the persistent data folder.
    static void SetFolders(std::filesystem::path packageDir, std::filesystem::path dataDir);
    static const std::filesystem::path& PackageDir();
    static const std::filesystem::path& DataDir();

    // The engine's worker threads, for bundle loads, check codes and file writes.
    static engine::ThreadPool& Workers();

    // The engine's web client, polled at the start of every frame.
    static engine::WebClient& Web();
    static bool IsNetworkReachable();
    // The raw package file reader serves only on Android; the desktop reads files.
    static bool IsAndroid() { return false; }

    // Forgets the folders (tests).
    static void Reset();
};

}  // namespace game
