#pragma once
// Where the build put the game's package and the remote folder the test server
// hosts (the test executables depend on the content build), and what it was
// built from.

#include <filesystem>

namespace testing_support {

inline std::filesystem::path PackageDir() {
    return GAME_PACKAGE_DIR;
}

inline std::filesystem::path RemoteDir() {
    return GAME_REMOTE_DIR;
}

// The content sources, and the level data level_tool made for the build.
inline std::filesystem::path ContentSourceDir() {
    return GAME_CONTENT_DIR;
}

inline std::filesystem::path LevelDataDir() {
    return RemoteDir().parent_path() / "levels";
}

}  // namespace testing_support
