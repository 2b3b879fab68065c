#pragma once
// Stand-in for the social network's app-event SDK: every event it is given becomes
// one line of kFileName in the folder it was opened with. Until opened it takes
// events and keeps nothing.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sdk::social {

inline constexpr const char* kFileName = "social_sdk_events.jsonl";

using Value = std::variant<int, double, std::string>;

class AppEvents {
public:
    static void Open(const std::filesystem::path& data_dir);
    static void Close();
    static bool IsOpen();

    // `value_to_sum` is written as "valueToSum" when given.
    static void LogAppEvent(std::string_view name, std::optional<double> value_to_sum,
                            const std::map<std::string, Value>& parameters);
};

}  // namespace sdk::social
