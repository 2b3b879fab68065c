/*
 * Turns the settings file into a ContentSettings, checking one member after another and stopping
 * at the first fault. The struct is returned only after the last check, so a caller that gets a
 * value can rely on the ranges tested here.
 */
#include "tools/content/content_settings.h"

#include "engine/json.h"
#include "tools/content/content_files.h"

namespace content {
namespace {

// Accepts a null `error`, so callers that do not want the message need no test of their own.
bool Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

// Leaves `out` untouched when the member is absent or not a string; no number or boolean is
// converted to text.
bool ReadText(const engine::Json& json, const char* member, std::string& out) {
    auto it = json.find(member);
    if (it == json.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<ContentSettings> LoadContentSettings(const std::filesystem::path& file,
                                                   std::string* error) {
    const std::string where = file.string();
    std::optional<std::string> text = ReadFileText(file);
    if (!text) {
        Fail(error, "cannot read " + where);
        return std::nullopt;
    }
    std::optional<engine::Json> json = engine::parse_json(*text);
    if (!json || !json->is_object()) {
        Fail(error, where + " is not a JSON object");
        return std::nullopt;
    }
    ContentSettings s;
    if (!ReadText(*json, "data_text_key", s.data_text_key) ||
        !ReadText(*json, "data_text_iv", s.data_text_iv)) {
        Fail(error, where + ": data_text_key and data_text_iv must be texts");
        return std::nullopt;
    }
    // size() counts bytes, not characters: a key of 16 characters that includes one two-byte UTF-8
    // character has 17 bytes and is refused.
    const size_t keyLength = s.data_text_key.size();
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        Fail(error, where + ": data_text_key must be 16, 24 or 32 bytes");
        return std::nullopt;
    }
    if (s.data_text_iv.size() != 16) {
        Fail(error, where + ": data_text_iv must be 16 bytes");
        return std::nullopt;
    }
    // The default of 0 lies below the allowed minimum, so a missing version fails the range check
    // instead of passing as a real one.
    s.manifest_version = engine::json_get(*json, "manifest_version", 0);
    s.manifest_sub_version = engine::json_get(*json, "manifest_sub_version", 0);
    if (s.manifest_version < 1 || s.manifest_sub_version < 1) {
        Fail(error, where + ": manifest_version and manifest_sub_version must be at least 1");
        return std::nullopt;
    }
    // The empty test must come before back(), which is undefined on an empty string.
    if (!ReadText(*json, "content_url", s.content_url) || s.content_url.empty() ||
        s.content_url.back() != '/') {
        Fail(error, where + ": content_url must be a text ending with \"/\"");
        return std::nullopt;
    }
    // These two members are optional: without them the build counts as a test server and the
    // remote root stays empty.
    s.test_server = engine::json_get(*json, "test_server", true);
    s.remote_root_url = engine::json_get(*json, "remote_root_url", std::string());
    return s;
}

}  // namespace content
