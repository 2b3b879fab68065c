#pragma once
// The content build's settings: the data-text key and IV (development values in
// the source tree; never logged), the version numbers of the manifests shipped
// in the package, and the content server the manifests point at.

#include <filesystem>
#include <optional>
#include <string>

namespace content {

struct ContentSettings {
    std::string data_text_key;  // 16, 24 or 32 bytes of UTF-8
    std::string data_text_iv;   // 16 bytes of UTF-8
    int manifest_version = 1;
    int manifest_sub_version = 1;
    std::string content_url;  // the manifests' url, ending with "/"
    bool test_server = true;
    std::string remote_root_url;
};

// Nothing, with `error` naming the file and member (never a value), when the
// file is unreadable or a member is missing or out of range.
std::optional<ContentSettings> LoadContentSettings(const std::filesystem::path& file,
                                                   std::string* error);

}  // namespace content
