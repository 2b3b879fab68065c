/*
 * Converts manifest rows, whole manifests and update records to and from JSON, checks a parsed
 * manifest and builds the bundle root folders. Reading a manifest converts its list row by row
 * through the row reader. A bad or repeated bundle id is no parse error: a caller has to pass the
 * parsed manifest to ManifestContentError to learn of it.
 */
#include "bundles/manifest_types.h"

#include <set>

#include "bundles/bundle_id.h"
#include "bundles/bundle_platform.h"
#include "framework/json_util.h"

namespace game {

// isMarkedAsLocal is left out, so a row written and read back into a fresh object has it false.
void to_json(engine::Json& json, const QBundleConfig& row) {
    json = engine::Json::object();
    json["bid"] = row.bid;
    json["v"] = row.v;
    json["sv"] = row.sv;
    json["crc"] = row.crc;
    json["size"] = row.size;
}

void from_json(const engine::Json& json, QBundleConfig& row) {
    if (!json.is_object())
        throw JsonParseError("a manifest row is not an object");
    row.bid = engine::json_get(json, "bid", std::string());
    row.v = engine::json_get(json, "v", 0);
    row.sv = engine::json_get(json, "sv", 0);
    row.crc = engine::json_get(json, "crc", std::string());
    row.size = engine::json_get(json, "size", 0);
}

void to_json(engine::Json& json, const QBundleManifest& manifest) {
    json = engine::Json::object();
    json["ver"] = manifest.ver;
    json["sver"] = manifest.sver;
    json["url"] = manifest.url;
    json["list"] = engine::Json::array();
    for (const auto& row : manifest.list)
        json["list"].push_back(engine::Json(row));
}

void from_json(const engine::Json& json, QBundleManifest& manifest) {
    if (!json.is_object())
        throw JsonParseError("a manifest is not an object");
    manifest.ver = engine::json_get(json, "ver", 0);
    manifest.sver = engine::json_get(json, "sver", 0);
    manifest.url = engine::json_get(json, "url", std::string());
    // Cleared before the list is looked up, so reading into a used manifest whose JSON has a
    // missing or null list leaves no old rows behind.
    manifest.list.clear();
    auto list = json.find("list");
    if (list == json.end() || list->is_null())
        return;
    if (!list->is_array())
        throw JsonParseError("the manifest's list is not an array");
    // A row that is not an object throws here, leaving the manifest with the rows read before it.
    for (const auto& item : *list)
        manifest.list.push_back(item.get<QBundleConfig>());
}

void to_json(engine::Json& json, const ManifestUpdateProtocol& protocol) {
    json = engine::Json::object();
    json["ver"] = protocol.ver;
    json["sver"] = protocol.sver;
    json["url"] = protocol.url;
    json["crc"] = protocol.crc;
}

void from_json(const engine::Json& json, ManifestUpdateProtocol& protocol) {
    if (!json.is_object())
        throw JsonParseError("a protocol is not an object");
    protocol.ver = engine::json_get(json, "ver", 0);
    protocol.sver = engine::json_get(json, "sver", 0);
    protocol.url = engine::json_get(json, "url", std::string());
    protocol.crc = engine::json_get(json, "crc", std::string());
}

std::optional<QBundleManifest> ParseManifestText(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    return JsonUtil::FromJson<QBundleManifest>(text);
}

std::string ManifestContentError(const QBundleManifest& manifest) {
    // The views point into the manifest's own rows, which stay unchanged during this call. Rows a,
    // b, a stop at the third: its insert returns false and that id is reported.
    std::set<std::string_view> seen;
    for (const auto& row : manifest.list) {
        if (!IsSafeBundleId(row.bid))
            return "unsafe bundle id \"" + row.bid + "\"";
        if (!seen.insert(row.bid).second)
            return "bundle id " + row.bid + " listed twice";
    }
    return "";
}

std::string ManifestPaths::LocalBundleRoot() {
    return (BundlePlatform::PackageDir() / "bundles").string();
}

std::string ManifestPaths::PackageBundleRoot() {
    return LocalBundleRoot();
}

// QBundleLoader deletes bundle files only below this folder, so it must stay apart from the
// package root.
std::string ManifestPaths::PersistentBundleRoot() {
    return (BundlePlatform::DataDir() / "remote").string();
}

}  // namespace game
