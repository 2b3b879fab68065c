/*
 * Builds tagged log lines and fills numbered placeholders in format strings. LogFormatted passes
 * its text to FormatComposite, which copies plain characters and hands each placeholder to
 * FormatItem; the result then goes through LogError or LogWarning to the engine log. Parsing
 * reports failure by return value and text, not by exception, so a bad format still produces an
 * error line.
 */
#include "framework/debug_tool.h"

#include <cctype>

#include "engine/log.h"

namespace game {
namespace {

// Indexed by the numeric value of DebugTag, so the order must match the enum: an entry inserted in
// the middle would shift the names of the tags after it.
constexpr std::array<std::string_view, 55> kTagNames = {
    "Main",
    "Module",
    "Notif",
    "Review",
    "RemoteConfig",
    "ActionQueue",
    "QBundle",
    "FlyEffect",
    "Input",
    "LogEvent",
    "Level",
    "SDK",
    "",
    "S_AD",
    "IPRS",
    "Rgst",
    "G_AD",
    "Localization",
    "UI",
    "Sound",
    "Theme",
    "Android",
    "CMP",
    "",
    "NetworkTime",
    "GlobalConfig",
    "InfiniteSR",
    "CarouselSR",
    "DeferredAppLink",
    "Share",
    "JsonUtil",
    "Crash",
    "Toast",
    "HomePage",
    "Puzzle",
    "Journey",
    "Challenge",
    "GamePlay",
    "UserData",
    "Statistics",
    "GameWin",
    "Settings",
    "About",
    "Reward",
    "Achievement",
    "DailyTask",
    "Timer",
    "VIP",
    "Shop",
    "MasterChampion",
    "Rate",
    "PopSettlement",
    "FlyReward",
    "LaunchScreen",
    "ABTest",
};

// Reads a non-negative decimal at `pos`; false when there is none.
bool ReadNumber(std::string_view text, size_t& pos, int& value) {
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // Tested before the multiplication, which keeps the value far from int overflow: 100000
        // may take one more digit, up to 1000009, and a digit after that fails.
        if (value > 100000)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

// Handles one placeholder, an index with optional width and specifier; pos starts just past the
// opening brace and ends just past the closing one on success. No spaces are accepted, so {0, 5}
// fails.
bool FormatItem(std::string_view format, size_t& pos, const std::vector<std::string>& args,
                std::string& out, std::string& failure) {
    int index = 0;
    if (!ReadNumber(format, pos, index)) {
        failure = "Input string was not in a correct format.";
        return false;
    }
    int width = 0;
    bool left = false;
    if (pos < format.size() && format[pos] == ',') {
        ++pos;
        if (pos < format.size() && format[pos] == '-') {
            left = true;
            ++pos;
        }
        if (!ReadNumber(format, pos, width)) {
            failure = "Input string was not in a correct format.";
            return false;
        }
    }
    if (pos < format.size() && format[pos] == ':') {
        // Format specifiers apply to numbers the caller already turned into text.
        while (pos < format.size() && format[pos] != '}')
            ++pos;
    }
    // Also catches text that ends inside the placeholder, such as {0 or {0:N2.
    if (pos >= format.size() || format[pos] != '}') {
        failure = "Input string was not in a correct format.";
        return false;
    }
    ++pos;
    // Checked after the whole placeholder is read, so a malformed one reports the format failure
    // even when its index is out of range too.
    if (index >= static_cast<int>(args.size())) {
        failure =
            "Index (zero based) must be greater than or equal to zero and less than the size of "
            "the argument list.";
        return false;
    }
    const std::string& text = args[index];
    // The width is a minimum and never cuts: ab in {0,5} gets three spaces in front, in {0,-5}
    // three behind, and abcdef stays whole.
    const size_t pad = width > static_cast<int>(text.size()) ? width - text.size() : 0;
    if (!left)
        out.append(pad, ' ');
    out += text;
    if (left)
        out.append(pad, ' ');
    return true;
}

}  // namespace

std::string_view DebugTagName(DebugTag tag) {
    const auto index = static_cast<size_t>(tag);
    return index < kTagNames.size() ? kTagNames[index] : std::string_view{};
}

bool FormatComposite(std::string_view format, const std::vector<std::string>& args,
                     std::string& out, std::string& failure) {
    out.clear();
    size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c == '{') {
            // A doubled brace stands for one literal brace, so {{0}} comes out as {0} and uses no
            // argument.
            if (pos < format.size() && format[pos] == '{') {
                out += '{';
                ++pos;
            } else if (!FormatItem(format, pos, args, out, failure)) {
                return false;
            }
        } else if (c == '}') {
            if (pos < format.size() && format[pos] == '}') {
                out += '}';
                ++pos;
            } else {
                failure = "Input string was not in a correct format.";
                return false;
            }
        } else {
            out += c;
        }
    }
    return true;
}

const std::string& DebugTool::GetTagPrefix(DebugTag tag) {
    // One slot per value up to the largest, each built on first use.
    static std::array<std::string, kTagNames.size()> prefixes;
    static const std::string unknown = "[] ";
    const auto index = static_cast<size_t>(tag);
    if (index >= prefixes.size())
        return unknown;
    // A built prefix holds at least the brackets and the space, so empty means not built yet.
    if (prefixes[index].empty()) {
        // Appended piecewise: g++ 12 reports a false -Wrestrict on the chained form.
        std::string& prefix = prefixes[index];
        prefix.reserve(kTagNames[index].size() + 3);
        prefix.append("[").append(kTagNames[index]).append("] ");
    }
    return prefixes[index];
}

void DebugTool::LogError(DebugTag tag, std::string_view message) {
    std::string line = GetTagPrefix(tag);
    line.append(message);
    engine::log(engine::LogKind::Error, line);
}

void DebugTool::LogWarning(DebugTag tag, std::string_view message) {
    std::string line = GetTagPrefix(tag);
    line.append(message);
    engine::log(engine::LogKind::Warning, line);
}

void DebugTool::LogFormatted(DebugTag tag, bool error, std::string_view format,
                             const std::vector<std::string>& args) {
    std::string text;
    std::string failure;
    if (!FormatComposite(format, args, text, failure)) {
        std::string line(format);
        line.append(" params error:").append(failure);
        // Logged as an error without a tag prefix, even when the caller asked for a warning, and
        // with the raw format, since the formatted text may be only partly filled.
        engine::log(engine::LogKind::Error, line);
        return;
    }
    if (error) {
        LogError(tag, text);
    } else {
        LogWarning(tag, text);
    }
}

}  // namespace game
