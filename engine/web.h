#pragma once
// Web requests for the whole game: GET into memory or a file, POST of raw bytes.
// Transfers run inside WebClient::poll(), which the main loop calls once per
// frame; every result and callback surfaces there, on the main thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WebResult {
    Pending,
    Success,    // transfer completed with an HTTP 2xx
    HttpError,  // transfer completed with another code; code and body are kept
    // No usable HTTP answer: refused, DNS, timeout, abort, or the download could
    // not be written. Response code 0, error() says why.
    NetworkError,
};

// Connect and stall are at least one second, so no transfer can wait forever.
struct WebTimeouts {
    std::chrono::seconds connect{10};
    std::chrono::seconds stall{15};  // no bytes at all for this long ends the transfer
    // The whole transfer, answer included, so a trickle cannot hold it either.
    // 0 takes the default of its kind (below); there is no unbounded transfer.
    std::chrono::seconds total{0};
};

inline constexpr std::chrono::seconds kPostTotalTimeout{20};
inline constexpr std::chrono::seconds kGetTotalTimeout{60};
inline constexpr std::chrono::seconds kDownloadTotalTimeout{1800};

// The game's answers in memory (manifests, configuration, small bundles, post
// answers) are far below this; bundles that are large go to files.
inline constexpr std::int64_t kDefaultMemoryLimit = std::int64_t{32} << 20;
inline constexpr std::int64_t kDefaultFileLimit = std::int64_t{1} << 30;

class WebRequest;
using WebCallback = std::function<void(const WebRequest&)>;

struct WebRequestOptions {
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    WebTimeouts timeouts;
    // Bytes of one answer kept in memory (a download's error answer included),
    // and bytes of a download's file. A longer declared length is refused before
    // the body; a longer stream ends when it passes the limit.
    std::int64_t memory_limit = kDefaultMemoryLimit;
    std::int64_t file_limit = kDefaultFileLimit;
    WebCallback on_done;  // called once, inside poll()
};

// One transfer's state, shared between the client and whoever asked for it.
// Only the main thread reads or changes it.
class WebRequest {
public:
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool is_done() const { return result_ != WebResult::Pending; }
    WebResult result() const { return result_; }
    bool succeeded() const { return result_ == WebResult::Success; }
    long response_code() const { return response_code_; }
    // The answer in memory mode; for a download, only an error answer's body.
    const std::string& body() const { return body_; }
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }

    std::int64_t downloaded_bytes() const { return downloaded_; }
    std::int64_t total_bytes() const { return total_; }  // -1 while unknown
    float progress() const;                              // 0..1; 1 once succeeded

    // Ends the transfer as a NetworkError on the next poll(); the callback still
    // runs. No effect once done.
    void abort() { abort_requested_ = true; }

private:
    friend class WebClient;
    explicit WebRequest(std::string url) : url_(std::move(url)) {}

    std::string url_;
    WebResult result_ = WebResult::Pending;
    long response_code_ = 0;
    std::string body_;
    std::string error_;
    std::int64_t downloaded_ = 0;
    std::int64_t total_ = -1;
    bool abort_requested_ = false;
};

using WebRequestHandle = std::shared_ptr<WebRequest>;

// Owns every transfer in flight; one per engine. TLS peer and host checks are
// always on. A GET follows up to five redirects within its own origin (scheme,
// host and port) and fails on one that leaves it. A POST follows none: its 3xx
// comes back as an HttpError, since a signed body may be spent once only and a
// redirect would either send it again or turn the post into a GET without it.
class WebClient {
public:
    WebClient();
    // Transfers still running end here without callbacks; partial files are removed.
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    WebRequestHandle get(std::string url, WebRequestOptions options = {});
    // Written to "<target>.part" and renamed over `target` only after a complete
    // 2xx transfer; any failure removes the partial file and leaves `target` alone.
    WebRequestHandle download(std::string url, std::filesystem::path target,
                              WebRequestOptions options = {});
    WebRequestHandle post(std::string url, std::string body, WebRequestOptions options = {});

    // Moves every transfer on without blocking and completes the finished ones.
    void poll();
    std::size_t active_count() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
