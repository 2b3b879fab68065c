#pragma once
// Hosts a content build's remote folder (its RemoteManifest.json and one file
// per listed bundle) through a BundleHost: every bundle under both the live and
// the test URL scheme, and the manifest offered by the update protocol with the
// host's own address as its url.

#include <filesystem>
#include <string>

#include "tools/test_server/bundle_routes.h"

namespace tools {

// The number of bundles hosted; -1, with `error` set, when the folder's
// manifest or a listed file cannot be read or does not match its row.
int HostRemoteFolder(BundleHost& host, const std::filesystem::path& remote, std::string* error);

}  // namespace tools
