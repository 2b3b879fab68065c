#include "tools/content/content_check.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "bundles/builtin_resources.h"
#include "bundles/bundle_system.h"
#include "bundles/download_manager.h"
#include "bundles/manifest_types.h"
#include "bundles/qbundle_security.h"
#include "bundles/qbundle_settings.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "engine/bundle_file.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "engine/settings.h"
#include "framework/event_bus.h"
#include "framework/http_post.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "puzzle/level_config.h"
#include "puzzle/special_layout_config.h"
#include "tools/content/content_build.h"
#include "tools/content/level_bundles.h"
#include "tools/levels/deliver_levels.h"
#include "tools/levels/level_files.h"

namespace content {

namespace fs = std::filesystem;

namespace {

class Checker {
public:
    explicit Checker(fs::path package) : package_(std::move(package)) {
        source_ = [this, inner = game::BundleTextSource()](const std::string& bundle,
                                                           const std::string& asset) {
            ++report_->levelTexts;
            return inner(bundle, asset);
        };
    }

    void Run(CheckReport& report) {
        report_ = &report;
        CheckSettings();
        CheckKeys();
        CheckPackageBundles();
        CheckManifests();
        CheckLevelTexts();
    }

private:
    void Problem(std::string text) { report_->problems.push_back(std::move(text)); }

    void CheckSettings() {
        for (const char* name : {game::QBundleSettings::QBundleSettings_Name,
                                 game::QBundleSettings::ManifestInfoName}) {
            auto text = game::BuiltinResources::LoadText(name);
            auto json = text ? engine::parse_json(*text) : std::nullopt;
            if (!json || !json->is_object())
                Problem(std::string("resource ") + name + " is missing or not a JSON object");
        }
    }

    void CheckKeys() {
        try {
            const size_t key = game::TextEncryptUtil::GetKeyText().size();
            const size_t iv = game::TextEncryptUtil::GetIvText().size();
            if (key != 16 && key != 24 && key != 32)
                Problem("Encrypt/Key does not unmask to a 16, 24 or 32 byte key");
            if (iv != 16)
                Problem("Encrypt/IV does not unmask to a 16 byte IV");
        } catch (const std::exception& e) {
            Problem(std::string("key resources: ") + e.what());
        }
    }

    // Every asset of the file, loaded through the resource manager, must be the
    // asset the file holds.
    void CheckBundleAssets(const std::string& id, const fs::path& file) {
        std::string why;
        auto direct = engine::Bundle::load_from_file(file, engine::kBundleFileHeaderSize, &why);
        if (!direct) {
            Problem(id + ": " + why);
            return;
        }
        ++report_->bundles;
        for (const engine::BundleEntry& entry : direct->entries()) {
            game::BundleAsset asset = game::ResManager::LoadAssetByName(id, entry.name, entry.type);
            engine::AssetHandle expected = direct->load_asset(entry.name, entry.type);
            ++report_->assets;
            if (!asset)
                Problem(id + ": the resource manager does not load \"" + entry.name + "\"");
            else if (asset.text() != expected.text())
                Problem(id + ": \"" + entry.name + "\" loads other bytes than the file holds");
        }
        game::ResManager::ReleaseBundle(id);
    }

    void CheckPackageBundles() {
        const fs::path file = package_ / kDependencyManifestFile;
        std::string why;
        auto bundle = engine::Bundle::load_from_file(file, 0, &why);
        if (!bundle) {
            Problem("QBundleManifest: " + why);
            return;
        }
        auto assets = bundle->load_all_assets(engine::AssetType::DependencyManifest);
        auto graph = assets.empty() ? std::nullopt
                                    : engine::BundleDependencies::parse(assets.front().text());
        if (!graph) {
            Problem("QBundleManifest holds no readable dependency manifest");
            return;
        }
        std::set<std::string> listed;
        for (const std::string& name : graph->bundles()) {
            if (!name.ends_with(".u3d")) {
                Problem("QBundleManifest lists " + name + ", which is not a bundle file");
                continue;
            }
            const std::string id = name.substr(0, name.size() - 4);
            listed.insert(id);
            const std::vector<std::string> all = graph->bundles();
            for (const std::string& dep : graph->direct_dependencies(name))
                if (std::find(all.begin(), all.end(), dep) == all.end())
                    Problem(id + " depends on " + dep + ", which QBundleManifest does not list");
            CheckBundleAssets(id, game::LocalBundleRepository::GetPackagePath(id));
        }
        std::error_code ec;
        const fs::path local = package_ / kBundlesFolder / "local";
        for (auto it = fs::recursive_directory_iterator(local, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".u3d")
                continue;
            std::string id = fs::relative(it->path(), package_ / kBundlesFolder).generic_string();
            id = id.substr(0, id.size() - 4);
            if (!listed.contains(id))
                Problem("package bundle " + id + " is missing from QBundleManifest");
        }
    }

    void CompareFallback(const game::QBundleManifest& manifest, const char* name) {
        auto text = game::BuiltinResources::LoadText(std::string("Remote/") + name);
        std::optional<game::QBundleManifest> fallback;
        try {
            fallback = text ? game::ParseManifestText(*text) : std::nullopt;
        } catch (const std::exception&) {
        }
        if (!fallback || engine::Json(*fallback) != engine::Json(manifest))
            Problem(std::string("built-in resource Remote/") + name +
                    " is missing or differs from the manifest bundle");
    }

    void CheckManifests() {
        game::RemoteManifest::ModuleInit([] { return false; });
        const auto& local = game::RemoteManifestLocal::manifest();
        const auto& current = game::RemoteManifest::manifest();
        if (!local || !game::RemoteManifest::Inited() || !current) {
            Problem("the package or the current manifest does not load");
            return;
        }
        CompareFallback(*local, "RemoteManifestPkg");
        CompareFallback(*current, "RemoteManifest");
        const int version = game::QBundleSettings::Version();
        const int subVersion = game::QBundleSettings::Sub_Version();
        for (const auto* m : {&*local, &*current})
            if (m->ver != version || m->sver != subVersion)
                Problem("a manifest's ver/sver is " + std::to_string(m->ver) + "/" +
                        std::to_string(m->sver) + ", the settings say " + std::to_string(version) +
                        "/" + std::to_string(subVersion));
        if (local->list.size() != current->list.size())
            Problem("the package and the current manifest list different bundles");
        for (const game::QBundleConfig& row : current->list) {
            const game::QBundleConfig* pkg = game::RemoteManifestLocal::TryGet(row.bid);
            if (!pkg || pkg->v != row.v || pkg->sv != row.sv) {
                Problem(row.bid + ": not in the package manifest with the same version");
                continue;
            }
            const std::string path = game::ResManager::GetPackagePath(row.bid);
            const auto crc = game::QBundleSecurity::FileMd5Hex(path);
            std::error_code ec;
            const auto size = fs::file_size(path, ec);
            if (!crc || *crc != row.crc)
                Problem(row.bid + ": the package copy's check code is not the manifest's");
            if (ec || static_cast<std::uint64_t>(row.size) != (size + 1023) / 1024)
                Problem(row.bid + ": the manifest's size is not the package copy's");
            if (!game::DownloadManager::ExistBundleCurrent(row.bid))
                Problem(row.bid + ": not ready offline (no current copy)");
            if (game::RemoteBundleRepository::ResolvePath(row.bid) != path)
                Problem(row.bid + ": does not resolve to its package copy");
            CheckBundleAssets(row.bid, path);
            if (row.bid.starts_with(game::kLibraryBundlePrefix))
                libraries_.push_back(row.bid);
            else if (row.bid == game::kSequenceBundleId || row.bid == game::kSequenceBundleIdB)
                sequences_.push_back(row.bid);
        }
    }

    // A deciphered level text, or nothing (a problem noted).
    std::optional<std::string> Text(const std::string& bundle, const std::string& asset) {
        std::optional<std::string> text = source_(bundle, asset);
        if (!text)
            Problem(bundle + "/" + asset + ": does not load and decipher");
        return text;
    }

    void CheckSequence(const std::string& bundle) {
        auto circle = game::ReadCircleInfo(source_, bundle);
        auto index = game::ReadResInfo(source_, bundle);
        if (!circle || !index) {
            Problem(bundle + ": no readable circle_info.txt or res_info.txt");
            return;
        }
        index->BuildMaps();
        // The game plays up to the circle's end, then replays the circle.
        const int last = circle->endCircleLevel;
        if (circle->startCircleLevel < 1 || circle->startCircleLevel > last) {
            Problem(bundle + ": circle " + std::to_string(circle->startCircleLevel) + " to " +
                    std::to_string(last) + " is no circle");
            return;
        }
        int levels = 0;
        for (int first = 1; levels < last; first += game::kLevelsPerSequenceFile) {
            auto file = game::ReadLevelsConfig(source_, bundle, game::SequenceFileName(first));
            if (!file) {
                Problem(bundle + ": no readable " + game::SequenceFileName(first) +
                        ", the circle ends at level " + std::to_string(last));
                return;
            }
            levels += static_cast<int>(file->levels.size());
            if (static_cast<int>(file->levels.size()) != game::kLevelsPerSequenceFile &&
                levels < last) {
                Problem(bundle + ": the sequence ends at level " + std::to_string(levels) +
                        ", before the circle's end " + std::to_string(last));
                return;
            }
            for (const std::string& text : file->levels) {
                auto line = game::ParseSequenceLine(text);
                if (!line) {
                    Problem(bundle + "/" + game::SequenceFileName(first) + ": bad line " + text);
                    continue;
                }
                const int mode = static_cast<int>(line->mode);
                if (!index->GetPuzzleIds(mode))
                    Problem(bundle + ": mode " + std::to_string(mode) +
                            " is not in the resource index");
                if (std::find(libraries_.begin(), libraries_.end(), game::LibraryBundleId(mode)) ==
                    libraries_.end())
                    Problem(bundle + ": mode " + std::to_string(mode) + " has no library bundle");
            }
        }
    }

    void CheckLibrary(const std::string& bundle) {
        int mode = 0;
        try {
            mode = std::stoi(bundle.substr(game::kLibraryBundlePrefix.size()));
        } catch (const std::exception&) {
            Problem(bundle + ": no mode number in the id");
            return;
        }
        auto info = game::ReadLibraryInfo(source_, mode);
        if (!info) {
            Problem(bundle + ": no readable lib_info.txt");
            return;
        }
        std::set<int> masks;
        for (const auto& [key, count] : info->dic) {
            const int mask = (key - 300000) / 1000000;
            const int rest = (key - 300000) % 1000000;
            const int rate = rest % 100 == 0 ? 100 : rest % 100;
            if (rest / 100 != mode) {
                Problem(bundle + ": key " + std::to_string(key) + " is of another mode");
                continue;
            }
            const std::string name = game::LibraryFileName(rate, mask);
            auto file = game::ReadLevelsConfig(source_, bundle, name);
            if (!file || static_cast<int>(file->levels.size()) != count) {
                Problem(bundle + "/" + name + ": missing or not " + std::to_string(count) +
                        " lines");
                continue;
            }
            for (const std::string& text : file->levels) {
                auto line = game::ParseLibraryLine(text);
                if (!line || static_cast<int>(line->mode) != mode ||
                    game::WaterLevelsConfigManager::GetWinRateClass(line->winRate) != rate) {
                    Problem(bundle + "/" + name + ": bad line " + text);
                    break;
                }
                if (line->mask > 0)
                    masks.insert(line->mask);
            }
        }
        auto text = Text(bundle, levelgen::LayoutFileName(mode));
        auto layout = text ? levelgen::ReadLayoutConfig(*text) : std::nullopt;
        if (!layout) {
            Problem(bundle + ": " + levelgen::LayoutFileName(mode) + " is not a layout");
            return;
        }
        const auto gameMode = static_cast<game::GamePlayMode>(mode);
        if (!game::SpecialLayoutConfigManger::LoadLayoutConfig(gameMode))
            Problem(bundle + ": the game's layout reader refuses " +
                    levelgen::LayoutFileName(mode));
        // Multi-high modes hide layers by rule and have no mask layout files.
        if (layout->modeConfig.isMultiHigh)
            return;
        for (int id : masks) {
            auto mask = Text(bundle, levelgen::MaskLayoutFileName(id));
            if (mask && !levelgen::ReadMaskLayout(*mask))
                Problem(bundle + ": " + levelgen::MaskLayoutFileName(id) + " is not a mask layout");
            if (!game::SpecialLayoutConfigManger::GetMaskLayout(gameMode, id))
                Problem(bundle + ": the game's layout reader refuses " +
                        levelgen::MaskLayoutFileName(id));
        }
    }

    void CheckDeliver() {
        const std::string bundle(levelgen::kDeliverLevelBundle);
        const fs::path file = game::LocalBundleRepository::GetPackagePath(bundle);
        if (!fs::exists(file))
            return;
        for (int id : levelgen::DeliverFileIds()) {
            auto text = Text(bundle, levelgen::DeliverFileName(id));
            if (text && text->empty())
                Problem(bundle + "/" + levelgen::DeliverFileName(id) + " is empty");
        }
        const std::string layoutBundle(levelgen::kDeliverLayoutBundle);
        const std::string name =
            LevelAssetName(layoutBundle, std::string(levelgen::kDeliverLayoutAsset));
        auto asset =
            game::ResManager::LoadAssetByName(layoutBundle, name, game::BundleAssetType::Text);
        if (!asset || !engine::parse_json(asset.text()))
            Problem(layoutBundle + ": " + name + " is missing or not JSON");
        game::ResManager::ReleaseBundle(layoutBundle);
    }

    void CheckLevelTexts() {
        game::SpecialLayoutSources layouts;
        layouts.texts = source_;
        layouts.present = [](const std::string&) { return true; };
        layouts.resInfoBundle = [] { return std::string(game::kSequenceBundleId); };
        game::SpecialLayoutConfigManger::Reset(layouts);
        for (const std::string& bundle : libraries_)
            CheckLibrary(bundle);
        for (const std::string& bundle : sequences_)
            CheckSequence(bundle);
        if (!sequences_.empty() &&
            std::find(sequences_.begin(), sequences_.end(), std::string(game::kSequenceBundleId)) ==
                sequences_.end())
            Problem("the main sequence bundle is not listed");
        CheckDeliver();
        game::SpecialLayoutConfigManger::Reset();
    }

    fs::path package_;
    CheckReport* report_ = nullptr;
    game::LevelTextSource source_;
    std::vector<std::string> libraries_;
    std::vector<std::string> sequences_;
};

}  // namespace

CheckReport CheckPackage(const fs::path& package, const fs::path& scratchData) {
    CheckReport report;
    std::error_code ec;
    fs::remove_all(scratchData, ec);
    fs::create_directories(scratchData, ec);
    if (!fs::is_directory(package / kBundlesFolder)) {
        report.problems.push_back("no package at " + package.string());
        return report;
    }
    {
        engine::Engine engine;
        game::SaveTool::Attach(
            std::make_unique<engine::StoredSettings>(scratchData / "settings.db"));
        game::BundleSystem::Start(package, scratchData);
        game::TextEncryptUtil::SetResourceReader(
            game::PackageResourceReader(package / kResourcesFolder));
        Checker(package).Run(report);
        game::BundleSystem::Reset();
        game::SaveTool::Detach();
        game::TextEncryptUtil::ResetResourceReader();
    }
    // After the engine: its last frame still removes the manifest's listeners.
    game::HttpTool::ResetInstance();
    game::EventManager::ResetInstance();
    fs::remove_all(scratchData, ec);
    return report;
}

}  // namespace content
