/*
 * Runs an HTTP server that deciphers, checks and records signed posts, then answers them normally
 * or with a configured fault. A handler passes its post through CheckSignedPost and Record, and
 * the stall generation that Record returns goes to the fault step before an answer is written.
 * Worker threads and the test's thread share the clock, faults, records and spent signatures under
 * mutex_, while changed_ wakes both stalled handlers and WaitForRequests. Limits and routes are
 * set in the constructor, so they are in place before Start or Listen begins serving.
 */
#include "tools/test_server/game_test_server.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>

#include "engine/base64.h"
#include "engine/bytes.h"
#include "engine/crypto.h"

namespace tools {
namespace {

// These paths share one handler in Route. The network-time path is absent because its post carries
// no signature and has a handler of its own.
constexpr std::string_view kSignedPaths[] = {kCrashNotePath, kFeedbackPath, kLogEventsPath,
                                             kGlobalConfigPath};
// Enough that the slow peers a test makes cannot take every one.
constexpr size_t kServerWorkers = 64;

bool SameText(std::string_view a, std::string_view b) {
    // Every byte compared, so the time taken does not tell how much matched.
    if (a.size() != b.size())
        return false;
    // XOR of equal bytes is 0 and OR keeps every set bit, so a single mismatch at any position
    // leaves diff nonzero.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Hex HMAC-SHA384 under sign_secret. With app key "k", stamp 100 and package "p" the signed text
// is "k.100.POST.p"; path and body are not part of it.
std::string Signature(const GameServerKeys& keys, std::int64_t st) {
    const std::string text = keys.app_key + "." + std::to_string(st) + ".POST." + keys.package_name;
    return engine::to_hex(
        engine::hmac_sha384(engine::to_bytes(keys.sign_secret), engine::to_bytes(text)));
}

std::string Answer(int code, std::string_view message) {
    engine::Json json = {{"code", code}, {"msg", message}};
    return engine::dump_json(json);
}

}  // namespace

void LimitServer(httplib::Server& server) {
    // Short keep-alive waits so a stop never lingers on an idle connection.
    server.set_keep_alive_timeout(1);
    // The limit alone reads a too long body to its end before answering, and
    // bodies without a length (chunked, or until the peer closes) escape it. Every
    // peer declares its length, so the head decides, before any body is read.
    server.set_payload_max_length(kMaxRequestBody);
    server.set_pre_routing_handler([](const httplib::Request& request,
                                      httplib::Response& response) {
        const bool sends_body =
            request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
        const std::string length = request.get_header_value("Content-Length");
        // A request without a body, such as a plain GET, has no length and passes on. A declared
        // length of 1048576 passes and 1048577 gets 413; a number too big for strtoull saturates
        // and is refused too.
        if (request.has_header("Transfer-Encoding") || (sends_body && length.empty()))
            response.status = 411;
        else if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > kMaxRequestBody)
            response.status = 413;
        else
            return httplib::Server::HandlerResponse::Unhandled;
        // The refused body stays unread, so the peer is told not to send another request on this
        // connection.
        response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
    // A peer that sends less than a line every two seconds loses its connection.
    server.set_read_timeout(2, 0);
    server.set_write_timeout(5, 0);
    // Each connection holds a worker while it sends its request; the default pool
    // is as small as the core count, which a handful of slow peers fill.
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerWorkers); };
}

GameTestServer::GameTestServer(GameServerKeys keys)
    : keys_(std::move(keys)),
      server_(std::make_unique<httplib::Server>()),
      clock_([] { return std::chrono::system_clock::now(); }) {
    LimitServer(*server_);
    Route();
}

GameTestServer::~GameTestServer() {
    Stop();
}

bool GameTestServer::Start(const std::string& host, int port) {
    // Port 0 yields whichever free port was bound; a fixed port yields itself, or -1 when binding
    // fails.
    const int bound = port == 0 ? server_->bind_to_any_port(host)
                                : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0)
        return false;
    port_ = bound;
    // listen_after_bind blocks until the server stops, hence the thread. port_ is set first, so
    // base_url() is right as soon as requests can arrive.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be missed and the join would never end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // On false after the deadline the thread still exists; Stop or the destructor joins it.
    return server_->is_running();
}

bool GameTestServer::Listen(const std::string& host, int port) {
    if (!server_->bind_to_port(host, port))
        return false;
    // Set before the blocking call, which returns only once serving ends.
    port_ = port;
    return server_->listen_after_bind();
}

void GameTestServer::AddRoutes(const std::function<void(httplib::Server&)>& add) {
    add(*server_);
}

// Stalled handlers are woken before the join, which would otherwise wait for them up to their
// stall limit. The flag changes under the mutex so that a handler about to wait cannot miss the
// wake. It is never reset, so later stalls end at once. The joinable test lets the destructor call
// this again after an explicit Stop.
void GameTestServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string GameTestServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string GameTestServer::url(std::string_view path) const {
    return base_url() + std::string(path);
}

void GameTestServer::SetClock(Clock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void GameTestServer::SetTimeStampWindow(std::chrono::seconds window) {
    std::lock_guard lock(mutex_);
    window_ = window;
}

void GameTestServer::SetTimeFormat(TimeFormat format) {
    std::lock_guard lock(mutex_);
    time_format_ = format;
}

void GameTestServer::SetGlobalConfigAnswer(std::string text) {
    std::lock_guard lock(mutex_);
    global_config_ = std::move(text);
}

void GameTestServer::SetFault(std::string_view path, Fault fault) {
    std::lock_guard lock(mutex_);
    faults_[std::string(path)] = std::move(fault);
}

void GameTestServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void GameTestServer::ReleaseStalls() {
    {
        std::lock_guard lock(mutex_);
        // Frees only posts recorded before this point. A post holding generation 3 wakes when the
        // counter becomes 4; one recorded afterwards holds 4 and stalls until the next release.
        ++stall_generation_;
    }
    changed_.notify_all();
}

std::vector<ReceivedPost> GameTestServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<ReceivedPost> GameTestServer::ReceivedAt(std::string_view path) const {
    std::vector<ReceivedPost> at;
    // Received() returns a copy, so its elements can be moved out without touching the server's
    // own record.
    for (auto& post : Received()) {
        if (post.path == path)
            at.push_back(std::move(post));
    }
    return at;
}

// Counts every recorded post since construction, refused ones included. Requests turned away in
// LimitServer, and posts checked only through CheckSignedPost, are not counted.
bool GameTestServer::WaitForRequests(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

std::uint64_t GameTestServer::Record(ReceivedPost post) {
    std::uint64_t generation = 0;
    {
        // Append and read share one lock. If the generation were read later, a release in between
        // would look already past and the handler would stall until its limit.
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(post));
        generation = stall_generation_;
    }
    changed_.notify_all();
    return generation;
}

std::optional<Fault> GameTestServer::FaultFor(std::string_view path) const {
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(path);
    if (it == faults_.end() || it->second.kind == FaultKind::None)
        return std::nullopt;
    // Returned by value, so a handler can keep using it while the test sets or clears faults.
    return it->second;
}

std::int64_t GameTestServer::SecondsSinceGameEpoch() const {
    Clock clock;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the clock runs outside the lock; a clock that calls back into the server
        // cannot deadlock, but several workers may call it at once.
        clock = clock_;
    }
    using namespace std::chrono;
    // Midnight UTC on 1 January 2023 counts as 0, so midnight a day later is 86400. Earlier times
    // are negative.
    const auto epoch = sys_days(year(2023) / 1 / 1);
    return duration_cast<seconds>(clock() - epoch).count();
}

bool GameTestServer::Spend(const std::string& hs, std::int64_t st, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // Uses the same bound as the stale check in CheckSignedPost, so a forgotten signature would be
    // refused as stale at this time anyway. With a window of 300 and now at 1000, stamp 699 is
    // dropped and 700 stays.
    std::erase_if(spent_, [&](const auto& entry) {
        return std::llabs(now - entry.second) > window_.count();
    });
    // emplace inserts nothing when the signature is present, and second is then false. Test and
    // insert share the lock, so of two simultaneous copies only one is accepted.
    return spent_.emplace(hs, st).second;
}

// Each check returns at its first failure, and the signature is spent last, so a post refused for
// another reason does not use it up. The caller fills in content_type and does the recording.
ReceivedPost GameTestServer::CheckSignedPost(std::string_view path, std::string_view raw_body) {
    ReceivedPost post;
    post.path = std::string(path);
    // Clears the deciphered JSON, so a refused post never exposes a body; accepted keeps its
    // default of false.
    const auto refuse = [&](int status, std::string why) {
        post.raw_body = std::string(raw_body.substr(0, kRefusedBodyKept));
        post.body.reset();
        post.status = status;
        post.verdict = std::move(why);
        return post;
    };
    std::optional<engine::Bytes> bytes = engine::base64_decode(raw_body);
    if (raw_body.empty() || !bytes)
        return refuse(400, "body is not Base64");
    // Must come before the loop below, which takes a remainder by the key's length.
    if (keys_.post_key.empty())
        return refuse(500, "server has no post key");
    // XOR with the repeating key, which undoes itself. With a three-byte key, byte 4 uses key byte
    // 1.
    for (size_t i = 0; i < bytes->size(); ++i)
        (*bytes)[i] ^= static_cast<std::uint8_t>(keys_.post_key[i % keys_.post_key.size()]);
    std::optional<engine::Json> json = engine::parse_json(engine::to_string(*bytes));
    if (!json || !json->is_object())
        return refuse(400, "body does not decipher to a JSON object");
    post.body = *json;

    const std::string ak = engine::json_get<std::string>(*json, "_ak", "");
    const std::string pn = engine::json_get<std::string>(*json, "_pn", "");
    const std::string hs = engine::json_get<std::string>(*json, "_hs", "");
    const auto st_member = json->find("_st");
    if (!SameText(ak, keys_.app_key))
        return refuse(403, "wrong application key");
    if (pn != keys_.package_name)
        return refuse(403, "wrong package name");
    // Only a JSON integer passes; "100" as text or 100.5 is refused.
    if (st_member == json->end() || !st_member->is_number_integer())
        return refuse(403, "no time stamp");
    const std::int64_t st = st_member->get<std::int64_t>();
    // Copied in its own scope because SecondsSinceGameEpoch and Spend lock the same mutex, which
    // is not recursive.
    std::chrono::seconds window;
    {
        std::lock_guard lock(mutex_);
        window = window_;
    }
    const std::int64_t now = SecondsSinceGameEpoch();
    // Applies to past and future stamps alike; with a window of 300, a difference of 300 passes
    // and 301 is refused.
    if (std::llabs(now - st) > window.count())
        return refuse(403, "stale time stamp");
    // Recomputed from the stamp in the post, so changing the stamp alone breaks the match.
    if (!SameText(hs, Signature(keys_, st)))
        return refuse(403, "wrong signature");
    const auto dvsp = json->find("_dvsp");
    if (dvsp == json->end() || !dvsp->is_string())
        return refuse(403, "no device parameters");
    // The member is a string that itself holds JSON text, hence a second parse.
    const auto device = engine::parse_json(dvsp->get<std::string>());
    if (!device || !device->is_object())
        return refuse(403, "device parameters are not a JSON object");
    if (!Spend(hs, st, now))
        return refuse(403, "signature already used");
    post.raw_body = std::string(raw_body);
    post.accepted = true;
    post.status = 200;
    post.verdict = "ok";
    return post;
}

void GameTestServer::Route() {
    // Applies a fault in place of the normal answer; false when there is none
    // (or a stall was released), so the normal answer follows.
    auto apply_fault = [this](std::string_view path, httplib::Response& res,
                              std::uint64_t generation) {
        const std::optional<Fault> fault = FaultFor(path);
        if (!fault)
            return false;
        switch (fault->kind) {
            case FaultKind::None:
                return false;
            case FaultKind::Status:
                res.status = fault->status;
                res.set_content(fault->body, "application/json");
                return true;
            case FaultKind::Stall: {
                // The wait gives up the mutex, so other handlers and the test go on meanwhile.
                // Reaching the limit also returns false, and the normal answer follows.
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, fault->stall_limit,
                                  [&] { return stopping_ || stall_generation_ != generation; });
                return false;
            }
            case FaultKind::Junk:
                res.status = 200;
                res.set_content("\x01<not json>\xff", "application/json");
                return true;
            case FaultKind::Truncated: {
                const std::string whole = Answer(0, "this answer is cut off halfway");
                res.status = 200;
                // The full size is declared, but the first call writes only half and the next, at
                // a nonzero offset, returns false to abort the transfer. The text is captured by
                // value because the provider runs after the handler has returned.
                res.set_content_provider(whole.size(), "application/json",
                                         [whole](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset == 0)
                                                 sink.write(whole.data(), whole.size() / 2);
                                             return offset == 0 ? true : false;
                                         });
                return true;
            }
        }
        return false;
    };

    for (const std::string_view path : kSignedPaths) {
        server_->Post(std::string(path), [this, path, apply_fault](const httplib::Request& req,
                                                                   httplib::Response& res) {
            ReceivedPost post = CheckSignedPost(path, req.body);
            post.content_type = req.get_header_value("Content-Type");
            // Status and verdict are copied out before the post is moved into Record.
            const int status = post.status;
            const std::string verdict = post.verdict;
            // Recording comes first, so a test sees the post even while its answer stalls. A fault
            // replaces refusals as well as accepted answers.
            if (apply_fault(path, res, Record(std::move(post))))
                return;
            res.status = status;
            if (status == 200 && path == kGlobalConfigPath) {
                std::lock_guard lock(mutex_);
                res.set_content(global_config_, "application/json");
                return;
            }
            // An accepted post gets code 0; a refused one repeats its HTTP status, such as 403,
            // beside the reason.
            res.set_content(Answer(status == 200 ? 0 : status, verdict), "application/json");
        });
    }

    // No deciphering or signature check here: each post is recorded as accepted with its raw body
    // whole.
    server_->Post(std::string(kNetworkTimePath), [this, apply_fault](const httplib::Request& req,
                                                                     httplib::Response& res) {
        ReceivedPost post;
        post.path = std::string(kNetworkTimePath);
        post.content_type = req.get_header_value("Content-Type");
        post.raw_body = req.body;
        post.accepted = true;
        post.status = 200;
        post.verdict = "ok";
        if (apply_fault(kNetworkTimePath, res, Record(std::move(post))))
            return;
        Clock clock;
        TimeFormat format;
        {
            std::lock_guard lock(mutex_);
            clock = clock_;
            format = time_format_;
        }
        // Counts from the Unix epoch, unlike the signature stamps, though both use the same clock.
        const std::int64_t unix_seconds =
            std::chrono::duration_cast<std::chrono::seconds>(clock().time_since_epoch()).count();
        engine::Json json = engine::Json::object();
        // The same moment is written as 1700000000 or as "1700000000".
        if (format == TimeFormat::Number)
            json["time"] = unix_seconds;
        else
            json["time"] = std::to_string(unix_seconds);
        res.set_content(engine::dump_json(json), "application/json");
    });
}

}  // namespace tools
