/*
 * Builds the manifests and settings texts in memory and leaves writing them to the caller.
 * ManifestRow describes one bundle file, MakeManifest joins the rows with the settings, and
 * ManifestText and ManifestBundle turn the result into JSON and then into a bundle. The dependency
 * functions work on a separate map from bundle id to the ids it needs.
 */
#include "tools/content/manifest_writer.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/bundle_file.h"
#include "engine/json.h"
#include "tools/content/content_files.h"

namespace content {

game::QBundleConfig ManifestRow(const std::string& bundleId, engine::ByteView file, int v, int sv) {
    game::QBundleConfig row;
    row.bid = bundleId;
    row.v = v;
    row.sv = sv;
    row.crc = Md5Hex(file);
    // Size in KiB, rounded up: 1 byte gives 1, 1024 bytes give 1 and 1025 give 2.
    row.size = static_cast<int>((file.size() + 1023) / 1024);
    return row;
}

game::QBundleManifest MakeManifest(const ContentSettings& settings,
                                   std::vector<game::QBundleConfig> rows) {
    // Sorting by id makes the manifest independent of the order in which the caller collected the
    // rows.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.bid < b.bid; });
    game::QBundleManifest manifest;
    manifest.ver = settings.manifest_version;
    manifest.sver = settings.manifest_sub_version;
    manifest.url = settings.content_url;
    manifest.list = std::move(rows);
    return manifest;
}

std::string ManifestText(const game::QBundleManifest& manifest) {
    return engine::dump_json(engine::Json(manifest), 1) + "\n";
}

engine::Bytes ManifestBundle(const std::string& assetName, const std::string& text) {
    engine::BundleWriter writer;
    writer.add_text(assetName, text);
    return writer.file_bytes();
}

// The map holds bare ids, while the graph holds file names, so ".u3d" is added to a bundle and to
// its dependencies alike; adding it on one side only would leave the names unmatched.
engine::Bytes DependencyManifestData(const std::map<std::string, std::vector<std::string>>& deps) {
    engine::BundleDependencies graph;
    for (const auto& [bundle, list] : deps) {
        std::vector<std::string> files;
        for (const std::string& dep : list)
            files.push_back(dep + ".u3d");
        graph.set(bundle + ".u3d", std::move(files));
    }
    engine::BundleWriter writer;
    writer.add_text("QBundleManifest", graph.to_text(), engine::AssetType::DependencyManifest);
    return writer.data();
}

// Depth-first search that returns the first cycle as text, or nothing. `path` holds the nodes now
// being visited and `done` those fully explored. With a -> b, b -> c and c -> b, reaching b again
// while path is a, b, c gives "b -> c -> b"; the lead-in a is left out.
std::optional<std::string> FindDependencyCycle(
    const std::map<std::string, std::vector<std::string>>& deps) {
    std::set<std::string> done;
    std::vector<std::string> path;
    std::optional<std::string> cycle;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        // Once a cycle is found the remaining visits return at once, so the first one is kept. A
        // finished node is skipped, so a dependency shared by two bundles is explored once and is
        // not taken for a cycle.
        if (cycle || done.contains(node))
            return;
        auto onPath = std::find(path.begin(), path.end(), node);
        if (onPath != path.end()) {
            std::string text;
            for (auto it = onPath; it != path.end(); ++it)
                text += *it + " -> ";
            cycle = text + node;
            return;
        }
        path.push_back(node);
        // An id that appears only as a dependency has no entry of its own and counts as having no
        // dependencies.
        if (auto it = deps.find(node); it != deps.end())
            for (const std::string& next : it->second)
                visit(next);
        path.pop_back();
        done.insert(node);
    };
    for (const auto& entry : deps)
        visit(entry.first);
    return cycle;
}

// Only testServer follows the settings; the other two values are fixed here.
std::string BundleSettingsText(const ContentSettings& settings) {
    engine::Json json = engine::Json::object();
    json["testServer"] = settings.test_server;
    json["bundleMode"] = 0;
    json["editorFailProbability"] = 0.5;
    return engine::dump_json(json, 1) + "\n";
}

std::string ManifestInfoText(const ContentSettings& settings) {
    engine::Json json = engine::Json::object();
    json["version"] = settings.manifest_version;
    json["sub_version"] = settings.manifest_sub_version;
    json["remote_root_url"] = settings.remote_root_url;
    return engine::dump_json(json, 1) + "\n";
}

}  // namespace content
