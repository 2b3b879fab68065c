/*
 * Loads the game's server address, keys and links from JSON files and hands out copies of them
 * under a mutex. Load fills a local set of values, first from the package's file and then from the
 * user's, and publishes it in one step through Set. ApplyFile checks the members one at a time, so
 * a bad one is logged and keeps its earlier value while the others still apply.
 */
#include "framework/game_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <string>

#include "engine/json.h"
#include "engine/url_opener.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

// Guards the object returned by Current(), which must be touched only with this held.
std::mutex config_mutex;
GameConfigValues& Current() {
    static GameConfigValues values;
    return values;
}

// False for an empty text, so a key given as "" is rejected and does not blank the earlier one.
// The cast is needed because the character tests are undefined for negative values.
bool AllOf(const std::string& text, int (*test)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
        return test(static_cast<unsigned char>(c)) != 0;
    });
}

// "localhost", "[::1]" or a dotted IPv4 address in 127.0.0.0/8.
bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        const size_t end = std::min(host.find('.', start), host.size());
        const std::string_view part = host.substr(start, end - start);
        // The length and digit checks come before std::stoi, which therefore can neither throw nor
        // overflow.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoi(std::string(part)) > 255)
            return false;
        if (parts == 0 && part != "127")
            return false;
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

// "scheme://host[:port]" with nothing after the host: a path is added to it.
bool IsBareHost(std::string_view url) {
    const size_t scheme = url.find("://");
    return scheme != std::string_view::npos &&
           url.find_first_of("/?#@", scheme + 3) == std::string_view::npos;
}

void Reject(const std::filesystem::path& file, std::string_view member, std::string_view why) {
    DebugTool::LogErrorFormat(DebugTag::Main, "GameConfig: {0} in {1} {2}; ignored", member,
                              file.string(), why);
}

}  // namespace

bool GameConfig::IsAcceptableServer(const std::string& address) {
    std::string_view rest = address;
    bool tls = false;
    if (rest.rfind("https://", 0) == 0) {
        tls = true;
        rest.remove_prefix(8);
    } else if (rest.rfind("http://", 0) == 0) {
        rest.remove_prefix(7);
    } else {
        return false;
    }
    // An '@' is refused because the text before it is user information, and the host cut out below
    // would then not be the host contacted.
    const bool clean = std::all_of(rest.begin(), rest.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != '@' && c != '?' && c != '#' && c != '\\';
    });
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (!clean || authority.empty())
        return false;
    std::string_view host = authority;
    if (host.front() == '[') {
        // "[::1]:8080" gives "[::1]". Without a closing bracket find returns npos, npos + 1 wraps
        // to 0, and the empty host is refused below.
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (host.empty())
        return false;
    return tls || IsLoopbackHost(host);
}

bool GameConfig::ApplyFile(const std::filesystem::path& file, GameConfigValues& values) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Reject(file, "the file", "cannot be read");
        return false;
    }
    // Read one byte past the bound, so a file that grows meanwhile (or a device that
    // never ends) is refused as well; a huge file would hold up the first frame.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer makes read() set the stream's fail state, so the byte count,
    // not the stream, tells what was read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) {
        Reject(file, "the file", "is larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB");
        return false;
    }
    const std::optional<engine::Json> json = engine::parse_json(text);
    if (!json || !json->is_object()) {
        Reject(file, "the file", "is not a JSON object");
        return false;
    }
    // Checks and stores one member. A missing member is skipped silently, and the target is
    // assigned only after the check passes. The check gets the local copy by reference and may
    // tidy it, as the two host rules do with trailing slashes.
    const auto take = [&](const char* member, std::string& target, auto&& valid,
                          std::string_view rule) {
        const auto it = json->find(member);
        if (it == json->end())
            return;
        if (!it->is_string()) {
            Reject(file, member, "is not a string");
            return;
        }
        std::string value = it->get<std::string>();
        if (!valid(value)) {
            Reject(file, member, rule);
            return;
        }
        target = std::move(value);
    };
    take(
        "game_server", values.game_server,
        [](std::string& v) {
            while (!v.empty() && v.back() == '/')
                v.pop_back();
            return v.empty() || IsAcceptableServer(v);
        },
        "is not an https address (plain http only to a loopback host)");
    take(
        "app_key", values.app_key, [](const std::string& v) { return AllOf(v, std::isalnum); },
        "must be letters and digits");
    take(
        "sign_secret", values.sign_secret,
        [](const std::string& v) { return AllOf(v, std::isalnum); }, "must be letters and digits");
    take(
        "post_key", values.post_key, [](const std::string& v) { return AllOf(v, std::isalpha); },
        "must be letters");
    take(
        "privacy_policy_url", values.privacy_policy_url,
        [](const std::string& v) { return v.empty() || engine::is_web_url(v); },
        "is not an http or https address");
    take(
        "store_web_host", values.store_web_host,
        [](std::string& v) {
            while (!v.empty() && v.back() == '/')
                v.pop_back();
            return v.empty() || (engine::is_web_url(v) && IsBareHost(v));
        },
        "is not an http or https host");
    return true;
}

void GameConfig::Load(const std::filesystem::path& package_dir,
                      const std::filesystem::path& data_dir) {
    // Starts from the defaults rather than the current values, so nothing from an earlier Load or
    // Set survives.
    GameConfigValues values;
    ApplyFile(package_dir / "config" / kFileName, values);
    std::error_code error;
    const std::filesystem::path user = data_dir / kFileName;
    // The user's file is optional and its absence is not logged, unlike the package's. It comes
    // second so that its valid members win. The error_code overload reports a failed lookup as
    // false and does not throw.
    if (std::filesystem::exists(user, error))
        ApplyFile(user, values);
    Set(std::move(values));
}

// Returns a copy made under the lock, so the caller's values do not change when Set runs later.
GameConfigValues GameConfig::Get() {
    std::lock_guard lock(config_mutex);
    return Current();
}

void GameConfig::Set(GameConfigValues values) {
    std::lock_guard lock(config_mutex);
    Current() = std::move(values);
}

void GameConfig::Reset() {
    Set({});
}

}  // namespace game
