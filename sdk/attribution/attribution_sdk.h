#pragma once
// Stand-in for the attribution SDK: every in-app event it is given becomes one line
// of kFileName in the folder it was opened with. Until opened it takes events and
// keeps nothing.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace sdk::attribution {

inline constexpr const char* kFileName = "attribution_sdk_events.jsonl";

class Attribution {
public:
    static void Open(const std::filesystem::path& data_dir);
    static void Close();
    static bool IsOpen();

    static void LogEvent(std::string_view name, const std::map<std::string, std::string>& values);
};

}  // namespace sdk::attribution
