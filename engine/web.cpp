/*
 * Runs HTTP transfers on one curl multi handle, driven from poll(). get, download and post each
 * prepare a Transfer and pass it to start, which configures a curl handle and queues it. During
 * curl_multi_perform, curl calls back into read_header, note_bytes and write_body; the header and
 * body callbacks stop a transfer by storing write_error and returning a short count. poll then
 * settles results through complete or fail, takes those transfers off the list and, last of all,
 * runs their callbacks.
 */
#include "engine/web.h"

#include "engine/log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>

#include <unistd.h>

namespace engine {

float WebRequest::progress() const {
    // Success comes first because an empty answer has a total of 0, which would otherwise read as
    // no progress. 50 of 200 bytes give 0.25.
    if (result_ == WebResult::Success)
        return 1.0f;
    if (total_ <= 0)
        return 0.0f;
    return std::clamp(static_cast<float>(downloaded_) / static_cast<float>(total_), 0.0f, 1.0f);
}

namespace {

using Clock = std::chrono::steady_clock;

bool is_2xx(long code) {
    return code >= 200 && code < 300;
}

// Query strings may carry keys; logs get the address without them.
std::string loggable_url(const std::string& url) {
    // Without a '?', find gives npos and substr keeps the whole address.
    return url.substr(0, url.find('?'));
}

bool header_is_safe(const std::string& name, const std::string& value) {
    auto has_any = [](const std::string& text, const char* chars) {
        return text.find_first_of(chars) != std::string::npos;
    };
    // A line break in a name or value would start another header line in the request.
    return !name.empty() && !has_any(name, ":\r\n \t") && !has_any(value, "\r\n");
}

long whole_seconds(std::chrono::seconds value, long minimum) {
    // curl takes a timeout of 0 as no limit or as its own default, so zero and negative values are
    // raised to the minimum.
    return std::max(static_cast<long>(value.count()), minimum);
}

// "scheme://host:port" of an address, relative ones resolved against `base`;
// empty when it does not parse.
std::string origin_of(const char* address, const char* base = nullptr) {
    CURLU* url = curl_url();
    if (!url)
        return {};
    std::string origin;
    // Setting the base first makes curl resolve a relative address against it.
    const bool parsed = (!base || curl_url_set(url, CURLUPART_URL, base, 0) == CURLUE_OK) &&
                        curl_url_set(url, CURLUPART_URL, address, 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    // The default port is filled in, so an https address without a port and one with port 443
    // compare equal.
    if (parsed && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        origin = std::string(scheme) + "://" + host + ":" + port;
    }
    // All three start as null, so freeing them is harmless when parsing stopped early.
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(url);
    return origin;
}

// The word must be given in lowercase, since only the line is lowered; header names then match in
// any case.
bool starts_with_word(std::string_view line, std::string_view word) {
    if (line.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != word[i])
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// One transfer in flight: the curl handle and everything it points into.
struct Transfer {
    // curl is handed pointers into this object, such as curl_error and the callbacks' user
    // pointer, so it must stay at one address. The list holds it by unique_ptr for that.
    WebRequestHandle request;
    WebCallback on_done;
    const char* method = "GET";
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string post_body;         // curl reads it in place, so it lives as long as the transfer
    std::filesystem::path target;  // empty in memory mode
    std::filesystem::path part;    // cleared once renamed over the target
    std::FILE* file = nullptr;
    // -1 matches no HTTP code, so the first body bytes go through start_body.
    long body_code = -1;   // the answer whose bytes are being kept
    bool to_file = false;  // 2xx downloads go to the file, error answers to memory
    bool aborted = false;
    bool follows_redirects = false;
    std::string origin;    // where redirects may lead
    long header_code = 0;  // of the answer whose headers are arriving
    // -1 while no length is declared, which is below any limit and so is not refused.
    std::int64_t declared_length = -1;
    std::int64_t memory_limit = kDefaultMemoryLimit;
    std::int64_t file_limit = kDefaultFileLimit;
    std::chrono::seconds stall_limit{15};
    curl_off_t bytes_seen = 0;  // both ways; a change is a sign of life
    Clock::time_point last_bytes_at;
    std::string setup_error;
    std::string write_error;
    char curl_error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        discard_part();
        if (easy)
            curl_easy_cleanup(easy);
        // Freed after the handle, which refers to this list without copying it.
        curl_slist_free_all(headers);
    }

    // Leaves file null and part empty, so calling it again, as the destructor does after poll(),
    // does nothing.
    void discard_part() {
        if (file)
            std::fclose(file);
        file = nullptr;
        if (part.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        part.clear();
    }

    void note_write_error() {
        // Taken first, since building the message may change errno.
        const int error = errno;
        write_error = "cannot write " + part.string() + ": " + std::strerror(error);
    }

    bool open_part() {
        file = std::fopen(part.c_str(), "wb");
        if (!file)
            note_write_error();
        return file != nullptr;
    }
};

}  // namespace

// Owns the multi handle and the transfers. An entry with setup_error set was never added to
// multi_, which is why the destructor and end_where test it before removing the handle.
class WebClient::Impl {
public:
    Impl() {
        static std::once_flag global_init;
        // curl_global_init acts on the whole process, so several clients share one call.
        std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }

    ~Impl() {
        // Handles leave multi_ before clearing the list cleans them up, and multi_ itself goes
        // last. Callers that still hold a request see it end as a NetworkError.
        for (auto& t : transfers_) {
            if (t->setup_error.empty())
                curl_multi_remove_handle(multi_, t->easy);
            fail(*t->request, "web client shut down");
        }
        transfers_.clear();
        if (multi_)
            curl_multi_cleanup(multi_);
    }

    WebRequestHandle start(std::unique_ptr<Transfer> t, const std::string& url,
                           WebRequestOptions options) {
        t->request = WebRequestHandle(new WebRequest(url));
        t->on_done = std::move(options.on_done);
        // The part file sits beside the target, so the rename stays in one directory: "a.zip" is
        // written as "a.zip.part".
        if (!t->target.empty())
            t->part = t->target.string() + ".part";
        // A failure is only stored here. The request stays Pending until the next poll() reports
        // it, so the caller has its handle first and on_done does not run inside start.
        if (!multi_ || !configure(*t, url, options) ||
            curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
            t->setup_error = "cannot start the transfer";
        }
        WebRequestHandle handle = t->request;
        transfers_.push_back(std::move(t));
        return handle;
    }

    void poll() {
        if (polling_)
            return;  // a callback polling again would complete requests twice
        polling_ = true;
        std::vector<std::unique_ptr<Transfer>> finished;
        // Setup failures and aborts are taken out before curl runs, so an aborted request gets no
        // more bytes.
        end_where(finished, [](Transfer& t) -> std::string {
            if (!t.setup_error.empty())
                return t.setup_error;
            t.aborted = t.request->abort_requested_;
            return t.aborted ? "aborted" : "";
        });

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                   [&](const auto& t) { return t->easy == message->easy_handle; });
            if (it == transfers_.end())
                continue;
            // Copied now, because the message is no longer valid once its handle leaves the multi
            // handle.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi_, (*it)->easy);
            complete(**it, code);
            finished.push_back(std::move(*it));
            transfers_.erase(it);
        }

        // Read after the perform, so bytes that waited through a long frame have already refreshed
        // last_bytes_at.
        const auto now = Clock::now();
        end_where(finished, [&](Transfer& t) -> std::string {
            // Before the first byte last_bytes_at is unset and would look like a long silence;
            // curl's own timeouts cover that phase. With a limit of 15 s, 14 s of silence pass and
            // 15 s end the transfer.
            if (!t.bytes_seen || now - t.last_bytes_at < t.stall_limit)
                return "";
            return "stalled: no data for " + std::to_string(t.stall_limit.count()) + " s";
        });
        polling_ = false;

        // Bookkeeping is over, so callbacks may start or abort requests freely.
        for (auto& t : finished) {
            // The part file is closed and removed before the callback runs, so the callback may
            // download to the same target again. After a successful commit there is nothing left
            // to remove.
            t->discard_part();
            notify(*t);
        }
    }

    std::size_t active_count() const { return transfers_.size(); }

private:
    // Ends, as network errors, the transfers for which `reason` gives a text.
    template <typename Reason>
    void end_where(std::vector<std::unique_ptr<Transfer>>& finished, Reason reason) {
        // An empty text keeps the transfer. Ended ones are moved out and leave null entries, which
        // are erased after the loop so that it never shifts the vector it walks.
        for (auto& t : transfers_) {
            const std::string why = reason(*t);
            if (why.empty())
                continue;
            if (t->setup_error.empty())
                curl_multi_remove_handle(multi_, t->easy);
            fail(*t->request, why);
            finished.push_back(std::move(t));
        }
        std::erase(transfers_, nullptr);
    }

    bool configure(Transfer& t, const std::string& url, const WebRequestOptions& options) {
        t.easy = curl_easy_init();
        if (!t.easy)
            return false;
        CURL* e = t.easy;
        // curl copies this string, but not the error buffer, the header list or the post body,
        // which have to live in the Transfer.
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.curl_error);
        // Without this curl may use signals for name lookup timeouts, and those act on the whole
        // process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        t.origin = origin_of(url.c_str());
        t.follows_redirects = std::string_view(t.method) != "POST";
        if (t.follows_redirects) {
            // The header callback refuses a redirect to another origin before curl
            // acts on it; the protocol list keeps the scheme in any case.
            const bool secure = t.origin.starts_with("https:");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        }
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, read_header);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // A negative limit becomes 0, which lets only an empty body through.
        t.memory_limit = std::max<std::int64_t>(options.memory_limit, 0);
        t.file_limit = std::max<std::int64_t>(options.file_limit, 0);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, whole_seconds(options.timeouts.connect, 1));
        // curl's low-speed check averages over several seconds, so it is late to
        // notice a transfer that stops after a burst; poll() watches for that one.
        t.stall_limit = std::chrono::seconds(whole_seconds(options.timeouts.stall, 1));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.stall_limit.count()));
        // curl calls the progress function only while this is 0; otherwise bytes_seen would stay 0
        // and poll() would never see a stall.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, note_bytes);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(e, CURLOPT_TIMEOUT, whole_seconds(total_timeout(t, options.timeouts), 1));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

        for (const auto& [name, value] : options.headers) {
            // Only this header is skipped; the request still goes out.
            if (!header_is_safe(name, value)) {
                log_warning("Web: dropped a malformed header for " + loggable_url(url));
                continue;
            }
            t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        }
        if (std::string_view(t.method) == "POST") {
            // Without this curl holds large bodies back for a second awaiting "100".
            t.headers = curl_slist_append(t.headers, "Expect:");
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size is given explicitly because the body may hold zero bytes, where curl would
            // otherwise end it.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(t.post_body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.post_body.data());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        return true;
    }

    static std::chrono::seconds total_timeout(const Transfer& t, const WebTimeouts& timeouts) {
        // A positive total wins. Otherwise a download gets 1800 s, a POST 20 s and a GET into
        // memory 60 s; the target is tested first because a download's method is also "GET".
        if (timeouts.total.count() > 0)
            return timeouts.total;
        if (!t.target.empty())
            return kDownloadTotalTimeout;
        return std::string_view(t.method) == "POST" ? kPostTotalTimeout : kGetTotalTimeout;
    }

    // What a 2xx download writes to its file; everything else is kept in memory.
    static std::int64_t limit_for(const Transfer& t, long code) {
        // A 404 to a download counts against memory_limit, since its body goes to memory.
        return !t.target.empty() && is_2xx(code) ? t.file_limit : t.memory_limit;
    }

    static std::string too_large(std::int64_t bytes, std::int64_t limit, bool declared) {
        return std::string("answer too large: ") + (declared ? "declares " : "passed ") +
               std::to_string(bytes) + " bytes, the limit is " + std::to_string(limit);
    }

    // Sees each header line before curl acts on the answer, so a hostile length or
    // redirect is refused before a byte of the body arrives.
    static size_t read_header(char* data, size_t size, size_t count, void* user) {
        // curl calls this for each header line, those of interim and redirect answers included.
        // Returning anything but n makes curl fail the transfer, and complete() then reports
        // write_error instead of curl's own text.
        auto& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        const std::string_view line(data, n);
        if (starts_with_word(line, "http/")) {
            // "HTTP/1.1 200 OK" has its space at index 8 and gives 200; "HTTP/2 204" works the
            // same way.
            const auto space = line.find(' ');
            t.header_code = space == std::string_view::npos
                                ? 0
                                : std::atol(std::string(line.substr(space + 1, 3)).c_str());
            // The previous answer's length is forgotten, or a redirect's would be held against the
            // answer after it.
            t.declared_length = -1;
            return n;
        }
        if (starts_with_word(line, "content-length:")) {
            // Digits only; curl itself refuses a malformed length.
            const std::string digits(trimmed(line.substr(15)));
            std::int64_t length = 0;
            // Parsing stops at the first bad character, so "12x" leaves the length unknown. A
            // number too big for 64 bits becomes the maximum, so it is refused by any lower limit
            // instead of being ignored.
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), length);
            if (error == std::errc() && end == digits.data() + digits.size())
                t.declared_length = length;
            else if (error == std::errc::result_out_of_range)
                t.declared_length = std::numeric_limits<std::int64_t>::max();
            return n;
        }
        const bool redirect = t.header_code >= 300 && t.header_code < 400 && t.header_code != 304;
        if (redirect && t.follows_redirects && starts_with_word(line, "location:")) {
            const std::string location(trimmed(line.substr(9)));
            char* current = nullptr;
            // The address of the current hop, against which a relative location is resolved; a
            // plain path keeps the origin and passes.
            curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
            if (origin_of(location.c_str(), current) != t.origin) {
                t.write_error = "refused a redirect to another origin";
                return 0;
            }
            return n;
        }
        // Only the blank line that ends the headers goes on to the length check, when code and
        // length are both known. Interim 1xx answers are let through.
        if (!trimmed(line).empty() || t.header_code < 200)
            return n;
        const std::int64_t limit = limit_for(t, t.header_code);
        if (t.declared_length > limit) {
            t.write_error = too_large(t.declared_length, limit, true);
            return 0;
        }
        return n;
    }

    // A new answer (after a redirect, say) replaces whatever the last one delivered.
    static bool start_body(Transfer& t, long code) {
        auto& r = *t.request;
        t.body_code = code;
        r.body_.clear();
        r.downloaded_ = 0;
        curl_off_t length = -1;
        // Gives -1 when the length is unknown; total_ then stays -1 until complete() fills it in.
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        r.total_ = length >= 0 ? length : -1;
        t.to_file = !t.target.empty() && is_2xx(code);
        if (!t.to_file) {
            // Growing a big answer by doubling would copy it all inside one frame.
            constexpr curl_off_t most = 64 << 20;
            try {
                // An unknown length reserves nothing and 100 MiB reserves 64 MiB. A failure here
                // costs only speed, since write_body reports an append that fails.
                r.body_.reserve(static_cast<std::size_t>(std::clamp<curl_off_t>(length, 0, most)));
            } catch (const std::bad_alloc&) {
            }
            return true;
        }
        if (!t.file)
            return t.open_part();
        // fseek also writes out buffered bytes, so it comes before the truncation; otherwise bytes
        // of the old answer could reach the file afterwards.
        if (std::fseek(t.file, 0, SEEK_SET) == 0 && ftruncate(fileno(t.file), 0) == 0)
            return true;
        t.note_write_error();
        return false;
    }

    static int note_bytes(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto& t = *static_cast<Transfer*>(user);
        // Compared for change rather than growth, because the counters may start again with a new
        // answer.
        if (down + up != t.bytes_seen) {
            t.bytes_seen = down + up;
            t.last_bytes_at = Clock::now();
        }
        return 0;
    }

    static size_t write_body(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        auto& r = *t.request;
        const size_t n = size * count;
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        // A changed code marks a new answer, so start_body runs before its first bytes are kept.
        if (code != t.body_code && !start_body(t, code))
            return 0;
        const std::int64_t limit = limit_for(t, code);
        // Checked before the chunk is stored: with a limit of 10 and 6 bytes kept, 4 more fit and
        // 5 are refused.
        if (r.downloaded_ + static_cast<std::int64_t>(n) > limit) {
            t.write_error = too_large(r.downloaded_ + static_cast<std::int64_t>(n), limit, false);
            return 0;
        }
        if (t.to_file) {
            if (std::fwrite(data, 1, n, t.file) != n) {
                t.note_write_error();
                return 0;
            }
        } else {
            // An exception must not pass through curl's C code, so it becomes a failed write.
            try {
                r.body_.append(data, n);
            } catch (const std::bad_alloc&) {
                t.write_error = "answer too large for memory";
                return 0;
            }
        }
        r.downloaded_ += static_cast<std::int64_t>(n);
        return n;
    }

    // Flushes and renames the finished download; false with write_error on failure.
    static bool commit_download(Transfer& t) {
        if (!t.file && !t.open_part())
            return false;  // an empty answer still makes a file
        // No fsync: it would stall the frame for a big file, and a download that a
        // crash spoils is checked and fetched again by whoever asked for it.
        const bool flushed = std::fflush(t.file) == 0;
        // Closed even when the flush failed, and set to null before any return, so discard_part
        // does not close it twice. Buffered writes may fail only at this point, so both results
        // count.
        const bool closed = std::fclose(t.file) == 0;
        t.file = nullptr;
        if (!flushed || !closed) {
            t.note_write_error();
            return false;
        }
        std::error_code error;
        std::filesystem::rename(t.part, t.target, error);
        if (error) {
            t.write_error = "cannot replace " + t.target.string() + ": " + error.message();
            return false;
        }
        t.part.clear();
        return true;
    }

    // The code and the partial body are dropped even when an HTTP answer had begun, so it cannot
    // be taken for a whole one. The byte counts keep their last values.
    static void fail(WebRequest& r, std::string error) {
        r.result_ = WebResult::NetworkError;
        r.response_code_ = 0;
        r.body_.clear();
        r.error_ = std::move(error);
    }

    static void complete(Transfer& t, CURLcode code) {
        auto& r = *t.request;
        long http = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &http);
        if (code != CURLE_OK) {
            // The most specific reason wins: write_error from a callback, then curl's error
            // buffer, then the general text for the code.
            std::string why = !t.write_error.empty() ? t.write_error
                              : t.curl_error[0]      ? t.curl_error
                                                     : curl_easy_strerror(code);
            fail(r, std::move(why));
        } else if (http == 0) {
            fail(r, "no HTTP answer");
        } else if (!is_2xx(http)) {
            r.result_ = WebResult::HttpError;
            r.response_code_ = http;
            r.error_ = "HTTP " + std::to_string(http);
        } else if (!t.target.empty() && !commit_download(t)) {
            fail(r, t.write_error);
        } else {
            r.result_ = WebResult::Success;
            r.response_code_ = http;
            // No length was declared, so the bytes received become the total.
            if (r.total_ < 0)
                r.total_ = r.downloaded_;
        }
    }

    static void notify(Transfer& t) {
        const auto& r = *t.request;
        // An abort was asked for, so it is not logged as a failure.
        if (!r.succeeded() && !t.aborted) {
            log_warning(std::string("Web: ") + t.method + " " + loggable_url(r.url()) +
                        " failed: " + r.error());
        }
        if (!t.on_done)
            return;
        // A throwing callback must not keep the other finished requests from being notified.
        try {
            t.on_done(r);
        } catch (const std::exception& error) {
            log_error(std::string("Web: a request callback threw: ") + error.what());
        } catch (...) {
            log_error("Web: a request callback threw");
        }
    }

    CURLM* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    bool polling_ = false;
};

WebClient::WebClient() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
WebClient::~WebClient() = default;

// An untouched Transfer is a GET into memory: its method is "GET" and its target is empty.
WebRequestHandle WebClient::get(std::string url, WebRequestOptions options) {
    return impl_->start(std::make_unique<Transfer>(), url, std::move(options));
}

WebRequestHandle WebClient::download(std::string url, std::filesystem::path target,
                                     WebRequestOptions options) {
    auto t = std::make_unique<Transfer>();
    // A target that is not empty is what turns a GET into a download.
    t->target = std::move(target);
    return impl_->start(std::move(t), url, std::move(options));
}

WebRequestHandle WebClient::post(std::string url, std::string body, WebRequestOptions options) {
    auto t = std::make_unique<Transfer>();
    t->method = "POST";
    // Moved in before start, which hands curl a pointer to these bytes.
    t->post_body = std::move(body);
    return impl_->start(std::move(t), url, std::move(options));
}

void WebClient::poll() {
    impl_->poll();
}
std::size_t WebClient::active_count() const {
    return impl_->active_count();
}

}  // namespace engine
