#include "tools/content/content_build.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "bundles/bundle_id.h"
#include "bundles/manifest_types.h"
#include "engine/crypto.h"
#include "engine/json.h"
#include "framework/text_encrypt_util.h"
#include "tools/content/bottle_kinds.h"
#include "tools/content/bundle_pack.h"
#include "tools/content/content_files.h"
#include "tools/content/content_settings.h"
#include "tools/content/data_cipher_writer.h"
#include "tools/content/level_bundles.h"
#include "tools/content/manifest_writer.h"

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCacheName = "content_cache.json";
constexpr int kCacheFormat = 1;

bool Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

bool IsLocalId(const std::string& id) {
    return id.starts_with("local/");
}
bool IsRemoteId(const std::string& id) {
    return id.starts_with("remote/");
}

// Hash of everything a bundle's bytes are made from.
class InputHash {
public:
    void Add(std::string_view text) {
        const std::string size = std::to_string(text.size()) + ":";
        data_.insert(data_.end(), size.begin(), size.end());
        data_.insert(data_.end(), text.begin(), text.end());
        Flush();
    }
    void Add(engine::ByteView bytes) {
        Add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    std::string Text() {
        Flush(true);
        return engine::to_hex(digest_);
    }

private:
    // Long inputs are folded into a running digest so memory stays small.
    void Flush(bool always = false) {
        if (!always && data_.size() < (1u << 20))
            return;
        engine::Bytes chunk = digest_;
        chunk.insert(chunk.end(), data_.begin(), data_.end());
        digest_ = engine::md5(chunk);
        data_.clear();
    }
    engine::Bytes data_;
    engine::Bytes digest_;
};

std::optional<std::string> BundleKey(const BundleSource& bundle, const std::string& toolId,
                                     const std::string& cipherDigest, std::string* error) {
    InputHash hash;
    hash.Add(toolId);
    hash.Add(bundle.id);
    for (const AssetSource& asset : bundle.assets) {
        hash.Add(asset.name);
        hash.Add(std::to_string(static_cast<int>(asset.type)) + (asset.encipher ? "e" : "p") +
                 std::to_string(asset.scale) +
                 (asset.format == SoundFormatChoice::Ogg ? "o" : "w"));
        for (const fs::path& source : asset.sources)
            hash.Add(fs::relative(source, bundle.folder).generic_string());
        if (asset.encipher)
            hash.Add(cipherDigest);
    }
    for (const fs::path& input : bundle.inputs) {
        std::optional<engine::Bytes> bytes = ReadFileBytes(input);
        if (!bytes) {
            Fail(error, bundle.id + ": cannot read " + input.string());
            return std::nullopt;
        }
        hash.Add(fs::relative(input, bundle.folder).generic_string());
        hash.Add(*bytes);
    }
    return hash.Text();
}

struct CacheEntry {
    std::string key;
    std::uint64_t size = 0;
};

std::map<std::string, CacheEntry> LoadCache(const fs::path& file) {
    std::map<std::string, CacheEntry> entries;
    std::optional<std::string> text = ReadFileText(file);
    std::optional<engine::Json> json = text ? engine::parse_json(*text) : std::nullopt;
    if (!json || !json->is_object() || engine::json_get(*json, "format", 0) != kCacheFormat)
        return entries;
    auto files = json->find("files");
    if (files == json->end() || !files->is_object())
        return entries;
    for (const auto& [name, value] : files->items()) {
        if (!value.is_object())
            continue;
        entries[name] = {engine::json_get(value, "key", std::string()),
                         engine::json_get(value, "size", std::uint64_t{0})};
    }
    return entries;
}

std::string CacheText(const std::map<std::string, CacheEntry>& entries) {
    engine::Json files = engine::Json::object();
    for (const auto& [name, entry] : entries)
        files[name] = {{"key", entry.key}, {"size", entry.size}};
    engine::Json json = {{"format", kCacheFormat}, {"files", files}};
    return engine::dump_json(json, 1) + "\n";
}

// Every bundle source of the build, checked for ids and dependencies.
bool CollectBundles(const BuildOptions& options, const fs::path& scratch,
                    std::vector<BundleSource>& bundles, std::string* error) {
    std::vector<std::pair<std::string, fs::path>> folders;
    std::string why;
    for (const auto& entry : FindBundleFolders(options.content / "bundles", &why))
        folders.push_back(entry);
    if (!why.empty())
        return Fail(error, why);
    const fs::path bottles = options.content / "bottles";
    if (fs::is_directory(bottles)) {
        const fs::path generated = scratch / "bottles";
        if (!BuildBottleKinds(bottles, generated, &why))
            return Fail(error, "bottle kinds: " + why);
        for (const auto& entry : FindBundleFolders(generated, &why))
            folders.push_back(entry);
        if (!why.empty())
            return Fail(error, why);
    }
    for (const auto& [id, folder] : folders) {
        std::optional<BundleSource> bundle = ReadBundleSource(folder, id, &why);
        if (!bundle)
            return Fail(error, why);
        bundles.push_back(std::move(*bundle));
    }
    if (!options.levels.empty()) {
        std::optional<std::vector<BundleSource>> levels = LevelBundleSources(options.levels, &why);
        if (!levels)
            return Fail(error, why);
        for (BundleSource& bundle : *levels)
            bundles.push_back(std::move(bundle));
    }
    std::sort(bundles.begin(), bundles.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });

    std::map<std::string, std::vector<std::string>> deps;
    for (size_t i = 0; i < bundles.size(); ++i) {
        const BundleSource& b = bundles[i];
        if (i > 0 && bundles[i - 1].id == b.id)
            return Fail(error, "bundle " + b.id + " comes from two sources: " +
                                   bundles[i - 1].folder.string() + " and " + b.folder.string());
        if (!IsLocalId(b.id) && !IsRemoteId(b.id))
            return Fail(error, "bundle " + b.id + " is neither under local/ nor under remote/");
        if (b.id == game::ManifestPaths::ManifestBundleId ||
            b.id == game::ManifestPaths::PkgManifestBundleId)
            return Fail(error, "bundle " + b.id + " is the manifest's own bundle");
        if (IsRemoteId(b.id) && !b.deps.empty())
            return Fail(error, "remote bundle " + b.id + " cannot have dependencies");
        if (IsLocalId(b.id))
            deps[b.id] = b.deps;
    }
    for (const auto& [id, list] : deps)
        for (const std::string& dep : list)
            if (!deps.contains(dep))
                return Fail(error, "bundle " + id + " depends on " + dep +
                                       ", which is not a package bundle of this build");
    if (auto cycle = FindDependencyCycle(deps))
        return Fail(error, "package bundles depend on each other in a cycle: " + *cycle);
    return true;
}

std::string PackagePathOf(const std::string& bundleId) {
    return std::string(kBundlesFolder) + "/" + bundleId + ".u3d";
}

// The bundle id of a package path PackagePathOf made, or nothing.
std::optional<std::string> BundleIdOfPackagePath(const std::string& name) {
    const std::string prefix = std::string(kBundlesFolder) + "/";
    constexpr std::string_view suffix = ".u3d";
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    std::string id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!game::IsSafeBundleId(id) || (!IsLocalId(id) && !IsRemoteId(id)))
        return std::nullopt;
    return id;
}

}  // namespace

std::string ExecutableBuildId() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "unknown";
    const auto size = fs::file_size(self, ec);
    const auto time = fs::last_write_time(self, ec).time_since_epoch().count();
    return std::to_string(size) + "@" + std::to_string(time);
}

bool BuildContent(const BuildOptions& options, BuildReport* report, std::string* error) {
    BuildReport local;
    BuildReport& out = report ? *report : local;
    out = BuildReport{};
    std::string why;

    std::optional<ContentSettings> settings =
        LoadContentSettings(options.content / kSettingsFile, &why);
    if (!settings)
        return Fail(error, why);
    // Both default to the folder that holds the remote folder.
    const fs::path cacheFile =
        options.cache.empty() ? options.remote.parent_path() / kCacheName : options.cache;
    const fs::path scratch =
        options.scratch.empty() ? cacheFile.parent_path() / ".content_generated" : options.scratch;

    std::vector<BundleSource> bundles;
    if (!CollectBundles(options, scratch, bundles, error))
        return false;
    out.bundles = static_cast<int>(bundles.size());

    const CipherKeys keys{settings->data_text_key, settings->data_text_iv};
    const std::string cipherDigest =
        engine::to_hex(engine::md5(engine::to_bytes(keys.key + "\n" + keys.iv)));
    const std::map<std::string, CacheEntry> oldCache = LoadCache(cacheFile);
    std::map<std::string, CacheEntry> newCache;

    // Pack the bundles whose inputs changed, on worker threads.
    std::vector<std::string> files(bundles.size());
    std::vector<std::string> bundleKeys(bundles.size());
    std::vector<char> packed(bundles.size(), 0);
    std::vector<std::string> failures(bundles.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < bundles.size(); i = next++) {
            const BundleSource& bundle = bundles[i];
            files[i] = PackagePathOf(bundle.id);
            std::optional<std::string> key =
                BundleKey(bundle, options.toolId, cipherDigest, &failures[i]);
            if (!key)
                continue;
            bundleKeys[i] = *key;
            const fs::path target = options.package / files[i];
            std::error_code ec;
            auto it = oldCache.find(files[i]);
            if (it != oldCache.end() && it->second.key == *key &&
                fs::file_size(target, ec) == it->second.size && !ec)
                continue;
            std::optional<engine::Bytes> bytes = PackBundle(bundle, keys, &failures[i]);
            if (!bytes)
                continue;
            const WriteResult result = WriteFileIfChanged(target, *bytes, &failures[i]);
            if (result == WriteResult::Failed)
                continue;
            packed[i] = result == WriteResult::Written ? 2 : 1;
        }
    };
    const int threads =
        std::clamp(options.threads > 0 ? options.threads
                                       : static_cast<int>(std::thread::hardware_concurrency()),
                   1, 16);
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& thread : pool)
        thread.join();
    for (size_t i = 0; i < bundles.size(); ++i) {
        if (!failures[i].empty())
            return Fail(error, failures[i]);
        if (packed[i])
            ++out.packed;
        if (packed[i] == 2)
            out.written.push_back(files[i]);
    }

    auto write = [&](const fs::path& root, const std::string& relative, engine::ByteView bytes) {
        const WriteResult result = WriteFileIfChanged(root / relative, bytes, &why);
        if (result == WriteResult::Written)
            out.written.push_back(relative);
        return result != WriteResult::Failed;
    };
    auto writeText = [&](const fs::path& root, const std::string& relative,
                         const std::string& text) {
        return write(root, relative, engine::to_bytes(text));
    };

    // Rows and remote copies of the remote bundles; the dependency graph of the rest.
    std::vector<game::QBundleConfig> rows;
    std::map<std::string, std::vector<std::string>> deps;
    for (size_t i = 0; i < bundles.size(); ++i) {
        const fs::path target = options.package / files[i];
        std::optional<engine::Bytes> bytes = ReadFileBytes(target);
        if (!bytes)
            return Fail(error, "cannot read back " + target.string());
        newCache[files[i]] = {bundleKeys[i], bytes->size()};
        if (IsLocalId(bundles[i].id)) {
            deps[bundles[i].id] = bundles[i].deps;
            continue;
        }
        rows.push_back(ManifestRow(bundles[i].id, *bytes, settings->manifest_version,
                                   settings->manifest_sub_version));
        if (!write(options.remote, bundles[i].id + ".u3d", *bytes))
            return Fail(error, why);
    }

    const game::QBundleManifest manifest = MakeManifest(*settings, std::move(rows));
    const std::string manifestText = ManifestText(manifest);
    const std::string resources = kResourcesFolder;
    const std::string mask = PackageMask();
    const bool ok =
        write(options.package, kDependencyManifestFile, DependencyManifestData(deps)) &&
        write(options.package, PackagePathOf(game::ManifestPaths::PkgManifestBundleId),
              ManifestBundle(game::ManifestPaths::PkgManifestFileName, manifestText)) &&
        write(options.package, PackagePathOf(game::ManifestPaths::ManifestBundleId),
              ManifestBundle(game::ManifestPaths::ManifestFileName, manifestText)) &&
        writeText(options.package, resources + "/Remote/RemoteManifestPkg.json", manifestText) &&
        writeText(options.package, resources + "/Remote/RemoteManifest.json", manifestText) &&
        writeText(options.package, resources + "/QBundleSettings.json",
                  BundleSettingsText(*settings)) &&
        writeText(options.package, resources + "/QBundleSettings_Android.json",
                  ManifestInfoText(*settings)) &&
        writeText(options.package, resources + "/Encrypt/Key.txt", MaskText(keys.key, mask)) &&
        writeText(options.package, resources + "/Encrypt/IV.txt", MaskText(keys.iv, mask)) &&
        writeText(options.remote, kRemoteManifestFile, manifestText);
    if (!ok)
        return Fail(error, why);

    // Bundles a previous build made that are no longer in the sources. Only names a
    // build could have written are removed: a damaged cache must not reach further.
    for (const auto& [name, entry] : oldCache) {
        const std::optional<std::string> id = BundleIdOfPackagePath(name);
        if (newCache.contains(name) || !id)
            continue;
        std::error_code ec;
        fs::remove(options.package / name, ec);
        if (IsRemoteId(*id))
            fs::remove(options.remote / (*id + ".u3d"), ec);
        out.removed.push_back(name);
    }
    if (WriteFileIfChanged(cacheFile, CacheText(newCache), &why) == WriteResult::Failed)
        return Fail(error, why);
    std::sort(out.written.begin(), out.written.end());
    return true;
}

}  // namespace content
