#pragma once
// Stand-in for the mobile analytics SDK: every event it is given becomes one line of
// kFileName in the folder it was opened with. Until opened it takes events and keeps
// nothing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::analytics {

inline constexpr const char* kFileName = "analytics_sdk_events.jsonl";

struct Parameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
};

class Analytics {
public:
    static void Open(const std::filesystem::path& data_dir);
    static void Close();
    static bool IsOpen();

    static void LogEvent(std::string_view name);
    static void LogEvent(std::string_view name, const std::vector<Parameter>& parameters);
};

}  // namespace sdk::analytics
