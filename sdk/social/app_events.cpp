/*
 * Writes app events as JSON lines through one process-wide JsonLinesFile. LogAppEvent can be
 * called at any time, but records are kept between Open and Close.
 */
#include "sdk/social/app_events.h"

#include "sdk/event_log/json_lines_file.h"

namespace sdk::social {
namespace {

JsonLinesFile& File() {
    static JsonLinesFile file;
    return file;
}

}  // namespace

void AppEvents::Open(const std::filesystem::path& data_dir) {
    File().Open(data_dir / kFileName);
}

void AppEvents::Close() {
    File().Close();
}

bool AppEvents::IsOpen() {
    return File().IsOpen();
}

void AppEvents::LogAppEvent(std::string_view name, std::optional<double> value_to_sum,
                            const std::map<std::string, Value>& parameters) {
    engine::Json json = engine::Json::object();
    // Visiting the variant keeps numbers as JSON numbers instead of turning them into text.
    for (const auto& [key, value] : parameters)
        std::visit([&](const auto& v) { json[key] = v; }, value);
    // Added last, so it replaces a parameter that is also called "valueToSum".
    if (value_to_sum)
        json["valueToSum"] = *value_to_sum;
    File().WriteEvent(name, json);
}

}  // namespace sdk::social
