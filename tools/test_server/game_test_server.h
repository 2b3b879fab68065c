#pragma once
// A stand-in game server for tests and local play. It speaks the game server's
// protocol: signed posts arrive enciphered with the post key, are deciphered and
// checked (application key, package name, time stamp, "_hs" signature) and are
// recorded; the network-time post is answered with the server's Unix time. Any
// path's answer can be switched to a fault.
//
// Each signature is taken once: a signed post whose "_hs" was accepted before,
// within the time-stamp window, is refused, at whatever path and with whatever
// body (the signature covers the time stamp only, so a changed body under a spent
// signature is a replay too).
//
// Serves on its own threads on a loopback port; every method may be called from
// the test's thread while it runs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/json.h"

namespace httplib {
class Server;
}

namespace tools {

struct GameServerKeys {
    std::string app_key;
    std::string sign_secret;
    std::string post_key;
    std::string package_name;
};

// Paths the server answers; more join as the game learns to post to them.
inline constexpr std::string_view kCrashNotePath = "/games/grey";
inline constexpr std::string_view kNetworkTimePath = "/games/bef";
inline constexpr std::string_view kFeedbackPath = "/games/clu";
inline constexpr std::string_view kLogEventsPath = "/games/plent";
// Answered with the global-configuration record (SetGlobalConfigAnswer).
inline constexpr std::string_view kGlobalConfigPath = "/games/skd";
inline constexpr std::string_view kDefaultGlobalConfig =
    R"({"ver":1,"sver":1,"IAD_Internal":15,"HotStartInverval_Secs":10,"Af_Aj_LimitHour":1440,)"
    R"("VAD_Shown_staged_rollout":0})";

enum class FaultKind {
    None,
    Status,     // answer `status` with `body`
    Stall,      // hold the answer until ReleaseStalls(), the limit or Stop()
    Junk,       // 200 with bytes that are not JSON
    Truncated,  // 200 that promises a JSON body and closes halfway through it
};

struct Fault {
    FaultKind kind = FaultKind::None;
    int status = 500;
    std::string body;
    std::chrono::milliseconds stall_limit{30000};
};

// How "/games/bef" writes its "time" member.
enum class TimeFormat { Number, DigitText };

// The largest request body the stand-in servers read; the game's posts are a few
// kilobytes. A longer body is answered 413 without being kept.
inline constexpr std::size_t kMaxRequestBody = std::size_t{1} << 20;
// Of a refused post's raw body only this much is kept, so refusals cannot pile up.
inline constexpr std::size_t kRefusedBodyKept = 4096;

// Limits every stand-in server applies, against peers that send without end or
// trickle: the body limit, short read and write timeouts, and enough workers that
// a few slow connections leave room for real clients.
void LimitServer(httplib::Server& server);

// One request as the server saw it.
struct ReceivedPost {
    std::string path;
    std::string content_type;
    std::string raw_body;  // a refused one's cut to kRefusedBodyKept
    // The deciphered JSON of an accepted signed post.
    std::optional<engine::Json> body;
    bool accepted = false;
    // "ok", or why the post was refused.
    std::string verdict;
    int status = 0;
};

class GameTestServer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit GameTestServer(GameServerKeys keys);
    ~GameTestServer();  // stops and joins
    GameTestServer(const GameTestServer&) = delete;
    GameTestServer& operator=(const GameTestServer&) = delete;

    // Binds `host` and `port` (0: any free port) and serves on a thread. False when
    // it cannot bind.
    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    // Blocks serving on the calling thread (the executable); returns when stopped.
    bool Listen(const std::string& host, int port);
    void Stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>", what the game's configuration names.
    std::string base_url() const;
    std::string url(std::string_view path) const;

    // The server's clock (signature time stamps and the time answer).
    void SetClock(Clock clock);
    // How far a time stamp may lie from the server's clock; 300 s by default.
    void SetTimeStampWindow(std::chrono::seconds window);
    void SetTimeFormat(TimeFormat format);

    // More routes on the same port (bundle hosting); call before Start or Listen.
    void AddRoutes(const std::function<void(httplib::Server&)>& add);

    // The text an accepted "/games/skd" post is answered with (200, as it is).
    void SetGlobalConfigAnswer(std::string text);

    void SetFault(std::string_view path, Fault fault);
    void ClearFaults();
    void ReleaseStalls();

    std::vector<ReceivedPost> Received() const;
    std::vector<ReceivedPost> ReceivedAt(std::string_view path) const;
    // Waits until `count` requests have arrived in all; false after `limit`.
    bool WaitForRequests(size_t count, std::chrono::milliseconds limit) const;

    // The checks of a signed post, on its raw body; the verdict and the JSON. An
    // accepted post spends its signature.
    ReceivedPost CheckSignedPost(std::string_view path, std::string_view raw_body);

private:
    void Route();
    // Returns the stall generation the post arrived in: a release seen after the post
    // was recorded always frees its stall.
    std::uint64_t Record(ReceivedPost post);
    std::optional<Fault> FaultFor(std::string_view path) const;
    std::int64_t SecondsSinceGameEpoch() const;
    // False when `hs` was spent within the window; otherwise spends it. Forgets
    // signatures whose stamps have left the window.
    bool Spend(const std::string& hs, std::int64_t st, std::int64_t now);

    GameServerKeys keys_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Clock clock_;
    std::chrono::seconds window_{300};
    TimeFormat time_format_ = TimeFormat::Number;
    std::string global_config_{kDefaultGlobalConfig};
    std::map<std::string, Fault, std::less<>> faults_;
    std::vector<ReceivedPost> received_;
    // Spent signatures and their stamps. Only valid signatures enter and each names
    // one second, so at most two windows' worth of entries are ever held.
    std::map<std::string, std::int64_t, std::less<>> spent_;
    std::uint64_t stall_generation_ = 0;
    bool stopping_ = false;
};

}  // namespace tools
