/*
 * Finds bundle folders and reads their descriptions into BundleSource values. FindBundleFolders
 * yields pairs of id and folder, which are the two things ReadBundleSource needs; that function
 * checks the description, resolves each asset to existing files through ReadAsset and lists the
 * files of the folder as inputs. Lists taken from the disk are sorted, because directory order
 * differs between systems.
 */
#include "tools/content/bundle_source.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "bundles/bundle_id.h"
#include "engine/json.h"
#include "tools/content/content_files.h"

namespace content {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// "sprites/*.svg": the files of one folder whose names match the pattern ('*'
// and '?' only), sorted so the atlas is the same on every machine.
std::vector<fs::path> ExpandPattern(const fs::path& folder, const std::string& pattern) {
    const fs::path relative(pattern);
    const fs::path dir = folder / relative.parent_path();
    std::string expression;
    // Characters with a meaning in regular expressions are escaped, so the dot in ".svg" matches
    // only a dot.
    for (char c : relative.filename().string()) {
        if (c == '*')
            expression += "[^/]*";
        else if (c == '?')
            expression += "[^/]";
        else if (std::isalnum(static_cast<unsigned char>(c)))
            expression += c;
        else
            expression += std::string("\\") + c;
    }
    const std::regex matcher(expression);
    std::vector<fs::path> found;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list; ReadAsset reports it if no other pattern
    // finds a file.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // The whole name has to match, so "a.svg.bak" is not taken for "*.svg".
        if (it->is_regular_file() && std::regex_match(it->path().filename().string(), matcher))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Judges the text alone, without looking at the disk. Any part that is exactly ".." is refused,
// even in "a/../b", which would stay inside, while a name such as "a..b" passes. Empty text is
// refused too, so a missing entry fails here.
bool SafeRelative(const std::string& text) {
    const fs::path p(text);
    if (text.empty() || p.is_absolute())
        return false;
    return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

// Fills `asset` step by step, so after a false return it may be half set and has to be thrown
// away.
bool ReadAsset(const engine::Json& json, const fs::path& folder, AssetSource& asset,
               std::string* error) {
    if (!json.is_object())
        return Fail(error, "an asset is not an object");
    asset.name = engine::json_get(json, "name", std::string());
    const std::string typeName = engine::json_get(json, "type", std::string());
    const std::string what = "asset \"" + asset.name + "\"";
    if (asset.name.empty() || asset.name.size() > 65535)
        return Fail(error, "an asset has no usable name");
    // A dependency manifest has a valid type name but is refused, because the build makes it
    // itself and MakeAsset would fail on it.
    const auto type = AssetTypeByName(typeName);
    if (!type || *type == engine::AssetType::DependencyManifest)
        return Fail(error, what + ": unknown type \"" + typeName + "\"");
    asset.type = *type;
    asset.encipher = engine::json_get(json, "encipher", false);
    asset.scale = engine::json_get(json, "scale", 1.0f);
    // Written as a negation so that a value that is not a number would be refused as well.
    if (!(asset.scale > 0))
        return Fail(error, what + ": scale must be above 0");
    // Checked for every type, although only sounds made from a recipe use it; without an entry it
    // is "wav".
    const std::string format = engine::json_get(json, "format", std::string("wav"));
    if (format != "wav" && format != "ogg")
        return Fail(error, what + ": format must be \"wav\" or \"ogg\"");
    asset.format = format == "ogg" ? SoundFormatChoice::Ogg : SoundFormatChoice::Wav;
    // MakeText is the only maker that enciphers, so on other types the setting would be ignored
    // without notice.
    if (asset.encipher && asset.type != engine::AssetType::Text)
        return Fail(error, what + ": only Text assets can be enciphered");

    if (asset.type == engine::AssetType::SpriteAtlas) {
        auto it = json.find("sources");
        if (it == json.end() || !it->is_array() || it->empty())
            return Fail(error, what + ": a SpriteAtlas needs \"sources\"");
        for (const auto& pattern : *it) {
            if (!pattern.is_string() || !SafeRelative(pattern.get<std::string>()))
                return Fail(error, what + ": a source must be a relative path inside the folder");
            // Files keep the order of the patterns and are sorted within each one. A file matched
            // by two patterns is taken once, since an atlas cannot hold two sprites of the same
            // name.
            for (const fs::path& file : ExpandPattern(folder, pattern.get<std::string>()))
                if (std::find(asset.sources.begin(), asset.sources.end(), file) ==
                    asset.sources.end())
                    asset.sources.push_back(file);
        }
        // A pattern without a match is accepted as long as another one finds something.
        if (asset.sources.empty())
            return Fail(error, what + ": its sources match no file");
        return true;
    }
    const std::string source = engine::json_get(json, "source", std::string());
    if (!SafeRelative(source))
        return Fail(error, what + ": \"source\" must be a relative path inside the folder");
    const fs::path file = folder / source;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return Fail(error, what + ": no source file " + file.string());
    asset.sources.push_back(file);
    return true;
}

// Every file of the folder except those of nested bundle folders.
void CollectInputs(const fs::path& folder, std::vector<fs::path>& inputs) {
    // The folder's own description is among the inputs, since only the entries below it are tested
    // for being bundles. Files that no asset names are listed as well.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory() && fs::exists(it->path() / kBundleDescriptionName)) {
            // Has to come before the increment, which would otherwise step down into the nested
            // bundle.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file())
            inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
}

}  // namespace

std::optional<engine::AssetType> AssetTypeByName(std::string_view name) {
    // Relies on the type values running from 1 without a gap: the search stops at the first value
    // that is_asset_type refuses.
    for (std::uint8_t v = 1; engine::is_asset_type(v); ++v) {
        const auto type = static_cast<engine::AssetType>(v);
        if (engine::asset_type_name(type) == name)
            return type;
    }
    return std::nullopt;
}

std::optional<BundleSource> ReadBundleSource(const fs::path& folder, const std::string& id,
                                             std::string* error) {
    const fs::path file = folder / kBundleDescriptionName;
    // Returns nullopt itself, so each check below can report with the file's path and leave in one
    // statement.
    auto fail = [&](const std::string& text) {
        Fail(error, file.string() + ": " + text);
        return std::nullopt;
    };
    if (!game::IsSafeBundleId(id))
        return fail("\"" + id + "\" is not a usable bundle id");
    std::optional<std::string> text = ReadFileText(file);
    if (!text)
        return fail("cannot read it");
    std::optional<engine::Json> json = engine::parse_json(*text);
    if (!json || !json->is_object())
        return fail("not a JSON object");
    BundleSource bundle;
    bundle.id = id;
    bundle.folder = folder;
    auto assets = json->find("assets");
    if (assets == json->end() || !assets->is_array())
        return fail("no \"assets\" array");
    for (const auto& entry : *assets) {
        AssetSource asset;
        // ReadAsset's message goes here first, because `fail` adds the path of the description.
        std::string why;
        if (!ReadAsset(entry, folder, asset, &why))
            return fail(why);
        // Names must be unique within a bundle. The test runs before the push, as the asset would
        // otherwise find itself.
        for (const auto& other : bundle.assets)
            if (other.name == asset.name)
                return fail("asset \"" + asset.name + "\" is named twice");
        bundle.assets.push_back(std::move(asset));
    }
    // "deps" may be missing, which means none. Only the form of each id is checked, not whether
    // such a bundle exists.
    if (auto deps = json->find("deps"); deps != json->end()) {
        if (!deps->is_array())
            return fail("\"deps\" is not an array");
        for (const auto& dep : *deps) {
            if (!dep.is_string() || !game::IsSafeBundleId(dep.get<std::string>()))
                return fail("a dependency is not a bundle id");
            bundle.deps.push_back(dep.get<std::string>());
        }
    }
    CollectInputs(folder, bundle.inputs);
    return bundle;
}

std::vector<std::pair<std::string, fs::path>> FindBundleFolders(const fs::path& root,
                                                                std::string* error) {
    std::vector<std::pair<std::string, fs::path>> found;
    std::error_code ec;
    // A missing root is not an error; it simply holds no bundles.
    if (!fs::is_directory(root, ec))
        return found;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory() || !fs::exists(it->path() / kBundleDescriptionName))
            continue;
        // The id is the path below the root with forward slashes on every platform:
        // root/remote/pathbottle/pz104 becomes "remote/pathbottle/pz104".
        const std::string id = fs::relative(it->path(), root).generic_string();
        found.emplace_back(id, it->path());
        // Nested descriptions would belong to two bundles at once.
        for (auto inner = fs::recursive_directory_iterator(it->path(), ec);
             !ec && inner != fs::recursive_directory_iterator(); inner.increment(ec)) {
            // Only the first nesting is recorded, and only if `error` was empty on entry. The list
            // is returned all the same, so a caller has to look at `error` to notice it.
            if (inner->is_directory() && fs::exists(inner->path() / kBundleDescriptionName) &&
                error && error->empty())
                *error = "bundle folder " + inner->path().string() + " lies inside bundle " + id;
        }
        // Keeps the nested folders from being listed as bundles of their own.
        it.disable_recursion_pending();
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace content
