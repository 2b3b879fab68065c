/*
 * Passes each event, its values all text, to one file object shared by the static methods.
 */
#include "sdk/attribution/attribution_sdk.h"

#include "sdk/event_log/json_lines_file.h"

namespace sdk::attribution {
namespace {

// Constructed on the first call and then reused, so LogEvent writes to the same object that Open
// opened.
JsonLinesFile& File() {
    static JsonLinesFile file;
    return file;
}

}  // namespace

void Attribution::Open(const std::filesystem::path& data_dir) {
    File().Open(data_dir / kFileName);
}

void Attribution::Close() {
    File().Close();
}

bool Attribution::IsOpen() {
    return File().IsOpen();
}

void Attribution::LogEvent(std::string_view name,
                           const std::map<std::string, std::string>& values) {
    engine::Json json = engine::Json::object();
    for (const auto& [key, value] : values)
        json[key] = value;
    File().WriteEvent(name, json);
}

}  // namespace sdk::attribution
