/*
 * Holds the two folder paths in one process-wide state and forwards the other requests to the
 * running engine. SetFolders has to run before the folders are read; until then, and after Reset,
 * both are empty paths. Workers and Web look the current engine up on each call, so they need one
 * to exist.
 */
#include "bundles/bundle_platform.h"

#include <memory>

#include "engine/engine.h"
#include "framework/internet_reachability.h"

namespace game {

namespace {

struct PlatformState {
    std::filesystem::path packageDir;
    std::filesystem::path dataDir;
};

PlatformState& State() {
    static PlatformState state;
    return state;
}

}  // namespace

void BundlePlatform::SetFolders(std::filesystem::path packageDir, std::filesystem::path dataDir) {
    State().packageDir = std::move(packageDir);
    State().dataDir = std::move(dataDir);
}

const std::filesystem::path& BundlePlatform::PackageDir() {
    return State().packageDir;
}

const std::filesystem::path& BundlePlatform::DataDir() {
    return State().dataDir;
}

engine::ThreadPool& BundlePlatform::Workers() {
    return engine::Engine::current().thread_pool();
}

engine::WebClient& BundlePlatform::Web() {
    return engine::Engine::current().web();
}

bool BundlePlatform::IsNetworkReachable() {
    return InternetReachability().current() != engine::NetworkReachability::NotReachable;
}

void BundlePlatform::Reset() {
    auto& state = State();
    state.packageDir.clear();
    state.dataDir.clear();
}

}  // namespace game
