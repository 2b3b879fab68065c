/*
 * Turns each event into a name and a JSON object and hands them to one file object shared by all
 * the static methods.
 */
#include "sdk/analytics/analytics_sdk.h"

#include "sdk/event_log/json_lines_file.h"

namespace sdk::analytics {
namespace {

JsonLinesFile& File() {
    static JsonLinesFile file;
    return file;
}

}  // namespace

void Analytics::Open(const std::filesystem::path& data_dir) {
    File().Open(data_dir / kFileName);
}

void Analytics::Close() {
    File().Close();
}

bool Analytics::IsOpen() {
    return File().IsOpen();
}

void Analytics::LogEvent(std::string_view name) {
    File().WriteEvent(name, engine::Json::object());
}

void Analytics::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    engine::Json json = engine::Json::object();
    // Each value keeps its stored type, so an integer 3 stays a number; a repeated name keeps the
    // last value.
    for (const Parameter& p : parameters)
        std::visit([&](const auto& v) { json[p.name] = v; }, p.value);
    File().WriteEvent(name, json);
}

}  // namespace sdk::analytics
