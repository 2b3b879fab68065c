#pragma once
// The game's one way to write diagnostics: every line carries the prefix of the
// module that wrote it. The game writes only errors and warnings.

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Values are fixed: stored logs and crash notes are read by number.
enum class DebugTag {
    Main = 0,
    Module,
    Notif,
    Review,
    RemoteConfig,
    ActionQueue,
    QBundle,
    FlyEffect,
    Input,
    LogEvent,
    Level,
    SDK,
    S_AD = 13,
    IPRS,
    Rgst,
    G_AD,
    Localization,
    UI,
    Sound,
    Theme,
    Android,
    CMP,
    NetworkTime = 24,
    GlobalConfig,
    InfiniteSR,
    CarouselSR,
    DeferredAppLink,
    Share,
    JsonUtil,
    Crash,
    Toast,
    HomePage,
    Puzzle,
    Journey,
    Challenge,
    GamePlay,
    UserData,
    Statistics,
    GameWin,
    Settings,
    About,
    Reward,
    Achievement,
    DailyTask,
    Timer,
    VIP,
    Shop,
    MasterChampion,
    Rate,
    PopSettlement,
    FlyReward,
    LaunchScreen,
    ABTest,
};

// The enumeration's own name of a tag ("Sound"); empty for the unassigned values.
std::string_view DebugTagName(DebugTag tag);

// Text of one format argument, the way the message object would print itself.
template <typename T>
std::string ToLogText(const T& value) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

class DebugTool {
public:
    static void LogError(DebugTag tag, std::string_view message = {});
    static void LogWarning(DebugTag tag, std::string_view message = {});

    // Composite format: {0}, {1,-5}, {2:x}... and {{ }} for braces.
    template <typename... Args>
    static void LogErrorFormat(DebugTag tag, std::string_view format, const Args&... args) {
        LogFormatted(tag, true, format, {ToLogText(args)...});
    }
    template <typename... Args>
    static void LogWarningFormat(DebugTag tag, std::string_view format, const Args&... args) {
        LogFormatted(tag, false, format, {ToLogText(args)...});
    }

    static const std::string& GetTagPrefix(DebugTag tag);

private:
    static void LogFormatted(DebugTag tag, bool error, std::string_view format,
                             const std::vector<std::string>& args);
};

// Formats with composite-format rules; false with a description on a bad format
// or an index beyond the arguments.
bool FormatComposite(std::string_view format, const std::vector<std::string>& args,
                     std::string& out, std::string& failure);

}  // namespace game
