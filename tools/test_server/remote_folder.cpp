/*
 * Loads a folder's RemoteManifest.json, publishes each bundle it lists through a BundleHost, and
 * then offers the manifest itself. Any failure returns -1 with a message, and bundles published
 * before it stay published.
 */
#include "tools/test_server/remote_folder.h"

#include <fstream>
#include <iterator>

namespace tools {

namespace fs = std::filesystem;

namespace {

// Gives nullopt when the file cannot be opened; an empty file gives empty bytes.
std::optional<engine::Bytes> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return engine::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return -1;
}

}  // namespace

int HostRemoteFolder(BundleHost& host, const fs::path& remote, std::string* error) {
    const fs::path manifestFile = remote / "RemoteManifest.json";
    std::optional<engine::Bytes> text = ReadBytes(manifestFile);
    if (!text)
        return Fail(error, "cannot read " + manifestFile.string());
    std::optional<game::QBundleManifest> manifest;
    try {
        // A parse exception becomes an error result here, so callers need only check for a
        // negative count.
        manifest = game::ParseManifestText(engine::to_string(*text));
    } catch (const std::exception& e) {
        return Fail(error, manifestFile.string() + ": " + e.what());
    }
    if (!manifest || !game::ManifestContentError(*manifest).empty())
        return Fail(error, manifestFile.string() + " is not a usable manifest");
    for (game::QBundleConfig& row : manifest->list) {
        const fs::path file = remote / (row.bid + ".u3d");
        std::optional<engine::Bytes> bytes = ReadBytes(file);
        if (!bytes)
            return Fail(error, "cannot read " + file.string());
        host.PublishBundle(row.bid, row.v, row.sv, *bytes, true);
        const game::QBundleConfig hosted =
            host.PublishBundle(row.bid, row.v, row.sv, *bytes, false);
        // The crc of the hosted bytes must equal the row's, which catches a folder whose files and
        // manifest come from different builds.
        if (hosted.crc != row.crc)
            return Fail(error, file.string() + " is not the file its manifest row describes");
    }
    // Must precede PublishManifest so that the offered manifest points at this host; the caller
    // sets the base URL beforehand.
    manifest->url = host.BaseUrl();
    host.PublishManifest(*manifest);
    return static_cast<int>(manifest->list.size());
}

}  // namespace tools
