#pragma once
// A running engine with the bundle system on a temp package and data folder,
// stored settings in a temp file and the network taken as reachable.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bundles/bundle_platform.h"
#include "bundles/bundle_system.h"
#include "bundles/manifest_types.h"
#include "bundles/qbundle_security.h"
#include "bundles/qbundle_settings.h"
#include "engine/bundle_file.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "framework/event_bus.h"
#include "framework/http_post.h"
#include "framework/internet_reachability.h"
#include "framework/save_tool.h"
#include "support/captured_log.h"
#include "support/game_services.h"
#include "support/temp_dir.h"

namespace bundles_test {

namespace fs = std::filesystem;

// Text assets by name.
using Assets = std::map<std::string, std::string>;

inline engine::Bytes BundleBytes(const Assets& assets) {
    engine::BundleWriter writer;
    for (const auto& [name, text] : assets)
        writer.add_text(name, text);
    return writer.file_bytes();
}

inline void WriteFile(const fs::path& path, const engine::Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::string CheckCode(const engine::Bytes& bytes) {
    return game::QBundleSecurity::Md5Hex(bytes);
}

inline std::string ManifestText(int ver, int sver, const std::string& url,
                                const std::vector<game::QBundleConfig>& rows) {
    game::QBundleManifest manifest{ver, sver, url, rows};
    return engine::dump_json(engine::Json(manifest));
}

class BundleFixture : public ::testing::Test {
protected:
    void SetUp() override { Boot(); }

    void TearDown() override { ShutDown(); }

    // Starts the engine and the bundle system over the same folders and settings file.
    void Boot() {
        engine_ = std::make_unique<engine::Engine>();
        game::SaveTool::Attach(std::make_unique<engine::StoredSettings>(dir_ / "settings.db"));
        game::InternetReachability().force(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        game::BundleSystem::Start(PackageDir(), DataDir());
        game::QBundleSettings::Set(game::QBundleSettingsData{false},
                                   game::QBundleManifestInfo{1, 1, ""});
    }

    // As the game ends: settings saved, everything dropped.
    void ShutDown() {
        if (!engine_)
            return;
        testing_support::ShutDownGameServices();
        engine_.reset();
    }

    void Restart() {
        ShutDown();
        Boot();
    }

    fs::path PackageDir() const { return dir_ / "package"; }
    fs::path DataDir() const { return dir_ / "data"; }
    fs::path BundlesDir() const { return PackageDir() / "bundles"; }

    void WritePackageBundle(const std::string& bundleId, const Assets& assets) {
        WriteFile(BundlesDir() / (bundleId + ".u3d"), BundleBytes(assets));
    }

    void WriteDependencyManifest(const std::map<std::string, std::vector<std::string>>& graph) {
        engine::BundleDependencies dependencies;
        for (const auto& [bundle, list] : graph)
            dependencies.set(bundle, list);
        engine::BundleWriter writer;
        writer.add_text("QBundleManifest", dependencies.to_text(),
                        engine::AssetType::DependencyManifest);
        ASSERT_TRUE(writer.write_file(BundlesDir() / "QBundleManifest", false));
    }

    void Frames(int count) { engine_->advance_frames(count); }
    // Before checking that nothing was requested: a request on its way would land later.
    bool RunUntilWebIdle() {
        return RunUntil([this] { return engine_->web().active_count() == 0; });
    }

    // Runs frames (with a little real time for the network) until `done` or the limit.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            engine_->advance_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    testing_support::TempDir dir_;
    testing_support::CapturedLog log_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace bundles_test
