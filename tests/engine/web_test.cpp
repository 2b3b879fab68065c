/*
 * Exercises the web client against small HTTP servers on the loopback interface, then the rules
 * that judge network reachability. Transfers go forward and results surface while the test calls
 * poll, as a main loop would, and the handle returned for a request is what the test watches.
 * Server handlers run outside the test's thread, so a gate lets a test stop an answer half way and
 * look at it. Downloads are checked on disk too: bytes go to a file ending in ".part", and the
 * target changes only on success. The reachability tests use an invented interface list and probe,
 * so the machine's real network plays no part.
 */
#include "engine/web.h"

#include "engine/log.h"
#include "engine/web_reachability.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <arpa/inet.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::WebResult;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a comparison with known contents also catches a missing target.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete on return. Earlier contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte value, in an order that shows truncation and reordering.
std::string make_blob(std::size_t size) {
    std::string blob(size, '\0');
    // 7919 is odd, so its multiples run through all 256 byte values in each block of 256. Adding i
    // / 256 shifts each block by one: byte 0 is 0, byte 1 is 239 and byte 256 is 1. Swapped
    // neighbouring blocks therefore do not compare equal.
    for (std::size_t i = 0; i < size; ++i)
        blob[i] = static_cast<char>((i * 7919 + i / 256) & 0xFF);
    return blob;
}

// Each test gets its own server, folder and client. Members are destroyed in reverse order: first
// the client with its open transfers, then the server, and blob_ last, because the handlers read
// it.
class Web : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_log_echo(false);  // failures are the point of many tests here
        auto& routes = server_.server();
        routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello world", "text/plain");
        });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        routes.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Joins the first and second value of the same header, so an extra X-Token that
            // reached the server would show in the answer.
            const std::string tokens =
                req.get_header_value("X-Token", 0) + req.get_header_value("X-Token", 1);
            res.set_content(tokens + "|" + req.get_header_value("Content-Type") + "|" + req.body,
                            "application/octet-stream");
        });
        routes.Get("/blob", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(blob_, "application/octet-stream");
        });
        // Sends the first half, then holds the rest back until the test releases it.
        routes.Get("/gated", [this](const httplib::Request&, httplib::Response& res) {
            // The server calls the provider again with the offset reached so far. The first calls
            // fill up to half, 131080 of 262161 bytes, and from there on the call waits at the
            // gate.
            res.set_content_provider(
                blob_.size(), "application/octet-stream",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::size_t half = blob_.size() / 2;
                    if (offset < half)
                        return sink.write(blob_.data() + offset, half - offset);
                    // After 10 s without a release the provider gives up, and returning false
                    // breaks off the answer. Timeouts under test have to be shorter than this.
                    if (!server_.hold(10s))
                        return false;
                    return sink.write(blob_.data() + offset, blob_.size() - offset);
                });
        });
        server_.start();
    }

    // The echo setting is global to the process, so it is put back for the tests that follow.
    void TearDown() override { engine::set_log_echo(true); }

    // Polls like the main loop until the request is done; false past the deadline.
    bool finish(const engine::WebRequestHandle& request, std::chrono::seconds limit = 5s) {
        // The request is done only once poll has seen to it, so waiting without polling would not
        // end.
        return poll_until([&] { return request->is_done(); }, limit);
    }

    template <typename Predicate>
    bool poll_until(Predicate done, std::chrono::seconds limit = 5s) {
        // The condition is tested before the clock, so a result that arrives with the last poll
        // still counts, and a condition that already holds returns true without any poll.
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            client_.poll();
            // Gives the server's threads time to run and keeps the loop from spinning.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Points at a port held by refusing_, where a connection attempt is turned down.
    std::string refused_url() const {
        return "http://127.0.0.1:" + std::to_string(refusing_.port()) + "/x";
    }

    // 256 KiB and 17 bytes, so the last block is a short one.
    const std::string blob_ = make_blob(256 * 1024 + 17);
    testing_support::TempDir dir_;
    testing_support::RefusingPort refusing_;
    testing_support::LoopbackServer server_;
    engine::WebClient client_;  // last, so it goes before the server does
};

// An HTTP error is a complete answer: code 404 and body are kept, and just the result and the
// error text differ from a success.
TEST_F(Web, GetKeepsCodeAndBodyAndCallsBackOnceInsidePoll) {
    struct Case {
        const char* path;
        WebResult result;
        long code;
        const char* body;
    };
    const Case cases[] = {
        {"/hello", WebResult::Success, 200, "hello world"},
        {"/missing", WebResult::HttpError, 404, "no such thing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int calls = 0;
        bool done_in_callback = false;
        engine::WebRequestOptions options;
        // The callback refers to locals of this loop turn, so the request has to finish before the
        // turn ends.
        options.on_done = [&](const engine::WebRequest& r) {
            ++calls;
            done_in_callback = r.is_done();
        };
        auto request = client_.get(server_.url(c.path), std::move(options));
        // Starting a request does not complete it, however fast the server answers.
        EXPECT_FALSE(request->is_done());
        ASSERT_TRUE(finish(request));
        // One more poll after the end, to show that the callback is not run again.
        client_.poll();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(done_in_callback);
        EXPECT_EQ(request->result(), c.result);
        EXPECT_EQ(request->response_code(), c.code);
        EXPECT_EQ(request->body(), c.body);
        // The error text is empty on success and filled otherwise.
        EXPECT_EQ(request->error().empty(), c.result == WebResult::Success);
    }
    EXPECT_EQ(client_.active_count(), 0u);
}

TEST_F(Web, PostSendsRawBytesAndHeaders) {
    const std::string body = make_blob(64 * 1024);  // NULs included
    engine::WebRequestOptions options;
    // The value of X-Bad contains a line break. Sent as it is, the rest of it would reach the
    // server as a header line of its own, ahead of the genuine X-Token.
    options.headers = {{"Content-Type", "application/x-game"},
                       {"X-Bad", "split\r\nX-Token: forged"},
                       {"X-Token", "abc 123"}};
    auto request = client_.post(server_.url("/echo"), body, std::move(options));
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebResult::Success);
    // The malformed header is dropped, not spliced in as a second X-Token.
    EXPECT_EQ(request->body(), "abc 123|application/x-game|" + body);
}

TEST_F(Web, NetworkErrorsHaveNoCodeAndSayWhy) {
    struct Case {
        const char* name;
        std::string url;
    };
    // None of these gets an HTTP answer, though for different reasons: nobody listens, the scheme
    // is not accepted even though the port is open, or there is no host. They all must look the
    // same to the caller, with code 0, an empty body and some error text.
    const Case cases[] = {
        {"connection refused", refused_url()},
        {"scheme other than http", "ftp://127.0.0.1:" + std::to_string(server_.port()) + "/x"},
        {"malformed address", "http://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        engine::WebRequestOptions options;
        options.on_done = [&](const engine::WebRequest&) { ++calls; };
        auto request = client_.get(c.url, std::move(options));
        EXPECT_EQ(calls, 0);  // even an instant failure surfaces in poll()
        ASSERT_TRUE(finish(request, 3s));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(request->result(), WebResult::NetworkError);
        EXPECT_EQ(request->response_code(), 0);
        EXPECT_FALSE(request->error().empty());
        EXPECT_TRUE(request->body().empty());
    }
}

TEST_F(Web, StallTimeoutEndsATransferThatStopsSending) {
    engine::WebRequestOptions options;
    // The server would hold the second half for 10 s, so the stall limit of 1 s is reached first.
    options.timeouts.stall = 1s;
    auto request = client_.get(server_.url("/gated"), std::move(options));
    const auto started = Clock::now();
    ASSERT_TRUE(finish(request, 6s));
    const auto took = Clock::now() - started;
    EXPECT_EQ(request->result(), WebResult::NetworkError);
    // The answer had begun, but a transfer that breaks off reports no code.
    EXPECT_EQ(request->response_code(), 0);
    EXPECT_GT(request->downloaded_bytes(), 0);  // it stalled mid-body, not before
    // The lower bound leaves 100 ms for timer slack. The upper one is well below the server's own
    // 10 s, so it is the client that ended the transfer.
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 4s);
}

TEST_F(Web, TlsRejectsAnUntrustedCertificate) {
    // A separate server whose certificate is signed by itself, so no known authority vouches for
    // it. The request must fail before any of the body gets through.
    testing_support::LoopbackServer tls(testing_support::LoopbackServer::Tls::SelfSigned);
    tls.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secret", "text/plain");
    });
    tls.start();
    auto request = client_.get(tls.url("/hello"));
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebResult::NetworkError);
    EXPECT_TRUE(request->body().empty());
    // The text has to name the certificate, so that this failure can be told from a refused
    // connection.
    EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
}

TEST_F(Web, DownloadWritesExactBytesOverTheTarget) {
    // Covers a download of zero bytes, which must still replace the target with an empty file.
    server_.server().Get("/empty", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("", "application/octet-stream");
    });
    struct Case {
        const char* path;
        std::string bytes;
    };
    const Case cases[] = {{"/blob", blob_}, {"/empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto target = dir_ / "bundle.bin";
        // Longer than the empty answer and unlike the blob, so leftovers of the old file would
        // show.
        write_file(target, "old contents");
        auto request = client_.download(server_.url(c.path), target);
        ASSERT_TRUE(finish(request));
        EXPECT_EQ(request->result(), WebResult::Success);
        EXPECT_EQ(request->response_code(), 200);
        // A download's bytes go to the file and are not kept in memory as well.
        EXPECT_TRUE(request->body().empty());
        EXPECT_EQ(request->total_bytes(), std::int64_t(c.bytes.size()));
        EXPECT_EQ(read_file(target), c.bytes);
        // The part file must not remain once its contents have become the target.
        EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
    }
}

TEST_F(Web, DownloadIntoAMissingFolderSaysWhy) {
    // The client does not create the folder. The failure is reported through the request like a
    // network error, with the path in its text.
    auto request = client_.download(server_.url("/blob"), dir_ / "no-such-folder" / "bundle.bin");
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebResult::NetworkError);
    EXPECT_NE(request->error().find("no-such-folder"), std::string::npos) << request->error();
}

TEST_F(Web, DownloadWritesThePartFileUntilComplete) {
    const auto target = dir_ / "bundle.bin";
    const auto part = target.string() + ".part";
    auto request = client_.download(server_.url("/gated"), target);
    // Bytes have arrived, but the gate still holds the second half. This makes the middle of the
    // transfer a steady state to inspect.
    ASSERT_TRUE(poll_until([&] { return request->downloaded_bytes() > 0; }));
    EXPECT_TRUE(std::filesystem::exists(part));
    EXPECT_FALSE(std::filesystem::exists(target));
    // Opens the gate, after which the rest arrives and the finished file takes the target's name.
    server_.release();
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->result(), WebResult::Success);
    EXPECT_EQ(read_file(target), blob_);
    EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(Web, FailedDownloadRemovesThePartFileAndKeepsTheTarget) {
    enum class Fault { AbortMidway, Stall, NotFound, Refused };
    struct Case {
        const char* name;
        Fault fault;
        WebResult result;
        const char* error;  // part of the error text
    };
    const Case cases[] = {
        {"abort mid-download", Fault::AbortMidway, WebResult::NetworkError, "aborted"},
        {"stall", Fault::Stall, WebResult::NetworkError, "stalled"},
        {"404", Fault::NotFound, WebResult::HttpError, "404"},
        {"refused", Fault::Refused, WebResult::NetworkError, "connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = dir_ / "save.bin";
        const auto part = target.string() + ".part";
        write_file(target, "the good copy");
        // Abort and stall both use the gated route, since they need a transfer that has begun and
        // cannot finish by itself.
        const std::string url = c.fault == Fault::NotFound  ? server_.url("/missing")
                                : c.fault == Fault::Refused ? refused_url()
                                                            : server_.url("/gated");
        engine::WebRequestOptions options;
        options.timeouts.stall = 1s;
        // Cleaning up has to come before the callback, because a caller may look at the folder or
        // start the download again from there.
        bool part_gone_in_callback = false;
        options.on_done = [&](const engine::WebRequest&) {
            part_gone_in_callback = !std::filesystem::exists(part);
        };
        auto request = client_.download(url, target, std::move(options));
        if (c.fault == Fault::AbortMidway) {
            // Waits for the part file to exist, so the abort has something to remove. Without that
            // the checks below would pass for nothing.
            ASSERT_TRUE(poll_until([&] { return request->downloaded_bytes() > 0; }));
            ASSERT_TRUE(std::filesystem::exists(part));
            request->abort();
        }
        ASSERT_TRUE(finish(request, 6s));
        EXPECT_EQ(request->result(), c.result);
        EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
        EXPECT_TRUE(part_gone_in_callback);
        EXPECT_FALSE(std::filesystem::exists(part));
        // Whatever went wrong, the earlier file stays readable and complete.
        EXPECT_EQ(read_file(target), "the good copy");
        // An error page must not end up in the file. Its text is kept in the request's body,
        // unlike that of a successful download.
        if (c.fault == Fault::NotFound) {
            EXPECT_EQ(request->response_code(), 404);
            EXPECT_EQ(request->body(), "no such thing");
        }
    }
}

TEST_F(Web, ProgressRisesFromZeroToOne) {
    auto request = client_.get(server_.url("/gated"));
    EXPECT_EQ(request->progress(), 0.0f);
    // At the gate 131080 of 262161 bytes have come, so progress rests near 0.5, and the total is
    // known from the declared length.
    ASSERT_TRUE(
        poll_until([&] { return request->downloaded_bytes() >= std::int64_t(blob_.size() / 2); }));
    const float midway = request->progress();
    EXPECT_EQ(request->total_bytes(), std::int64_t(blob_.size()));
    EXPECT_GT(midway, 0.4f);
    EXPECT_LT(midway, 0.6f);
    server_.release();
    float last = midway;
    bool rising = true;
    // The condition doubles as a sampler: it compares progress after each poll with the value
    // before, so a single step back turns rising false for good.
    ASSERT_TRUE(poll_until([&] {
        rising = rising && request->progress() >= last;
        last = request->progress();
        return request->is_done();
    }));
    EXPECT_TRUE(rising);
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(request->downloaded_bytes(), std::int64_t(blob_.size()));
    EXPECT_EQ(request->body(), blob_);
}

// The callback runs inside poll, and there it adds one request and ends another. The client has to
// cope with its set of requests changing while it is handing out results.
TEST_F(Web, CallbacksMayStartAndAbortRequests) {
    engine::WebRequestHandle second;
    // Stays at the gate, so it is still under way when the callback aborts it.
    engine::WebRequestHandle stalled = client_.get(server_.url("/gated"));
    engine::WebRequestOptions options;
    options.on_done = [&](const engine::WebRequest&) {
        second = client_.get(server_.url("/hello"));
        stalled->abort();
    };
    auto first = client_.get(server_.url("/hello"), std::move(options));
    ASSERT_TRUE(finish(first));
    ASSERT_TRUE(second);
    ASSERT_TRUE(finish(second));
    ASSERT_TRUE(finish(stalled));
    EXPECT_EQ(second->body(), "hello world");
    EXPECT_EQ(stalled->error(), "aborted");
    // Nothing may linger, neither the aborted request nor the one started from the callback.
    EXPECT_EQ(client_.active_count(), 0u);
}

TEST_F(Web, ClientShutdownEndsTransfersAndRemovesPartFiles) {
    const auto target = dir_ / "bundle.bin";
    write_file(target, "the good copy");
    int calls = 0;
    engine::WebRequestOptions options;
    options.on_done = [&](const engine::WebRequest&) { ++calls; };
    engine::WebRequestHandle request;
    {
        // A client of its own, destroyed at the end of the block while the transfer is still at
        // the gate. The fixture's helpers poll client_, so this one needs its own waiting loop.
        engine::WebClient client;
        request = client.download(server_.url("/gated"), target, std::move(options));
        const auto deadline = Clock::now() + 5s;
        while (request->downloaded_bytes() == 0 && Clock::now() < deadline) {
            client.poll();
            std::this_thread::sleep_for(1ms);
        }
        // Makes sure that a transfer is under way, so there is a part file to clean up.
        ASSERT_GT(request->downloaded_bytes(), 0);
    }
    // The handle outlives its client and must show a finished request, since no poll will come any
    // more to complete it.
    EXPECT_TRUE(request->is_done());
    EXPECT_EQ(request->result(), WebResult::NetworkError);
    EXPECT_EQ(calls, 0);  // whoever asked may be gone already
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
    EXPECT_EQ(read_file(target), "the good copy");
}

// Answers as a hostile game server might. Every stream stops by itself after
// 256 MiB or 10 s, or as soon as the client hangs up.
class HostileServer {
public:
    // The routes cover three kinds of awkward answer: a huge declared length, a chunked stream
    // that declares none, and one that sends so slowly that it hardly ends.
    HostileServer() {
        auto& routes = server_.server();
        routes.Get("/declares-4gb", [](const httplib::Request&, httplib::Response& res) {
            // The stream stops after at most 256 MiB, so the declared length is not reached. A
            // client that trusted it would wait for more or reserve far too much.
            res.set_content_provider(4000000000u, "application/octet-stream", endless());
        });
        routes.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            auto stream = endless();
            res.set_chunked_content_provider(
                "application/octet-stream",
                [stream](std::size_t offset, httplib::DataSink& sink) mutable {
                    // In a chunked answer the end is marked by done(). Returning true afterwards
                    // lets the answer close as a complete one and not as a broken one.
                    if (!stream(offset, 0, sink))
                        sink.done();
                    return true;
                });
        });
        // One byte every `gap` for up to 30 bytes.
        const auto trickle = [](const httplib::Request& req, httplib::Response& res) {
            // The gap comes from the query, so a request for this route must carry gap_ms as a
            // number.
            const auto gap = std::chrono::milliseconds(std::stoi(req.get_param_value("gap_ms")));
            res.set_content_provider(30, "application/json",
                                     [gap](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(gap);
                                         return sink.write("x", 1);
                                     });
        };
        routes.Get("/trickle", trickle);
        routes.Post("/trickle", trickle);
        server_.start();
    }

    std::string url(std::string_view path) const { return server_.url(path); }
    httplib::Server& routes() { return server_.server(); }

private:
    // The time limit is fixed when the provider is made, that is, once for each answer. At 64 KiB
    // a call, the size limit is reached after 4096 calls. A write fails when the client has hung
    // up, and that ends the stream too.
    static httplib::ContentProvider endless() {
        const auto until = Clock::now() + 10s;
        return [until, chunk = std::string(64 * 1024, 'z')](std::size_t offset, std::size_t,
                                                            httplib::DataSink& sink) {
            if (offset >= (std::size_t{256} << 20) || Clock::now() > until)
                return false;
            return sink.write(chunk.data(), chunk.size());
        };
    }

    testing_support::LoopbackServer server_;
};

// Memory and file limits are separate: a get is held to the first and a download to the second.
// With a declared length the client can refuse at once, and without one it has to count while
// bytes arrive.
TEST_F(Web, AnswersPastTheirLimitEndWithAClearError) {
    HostileServer hostile;
    enum class Kind { Get, Download };
    struct Case {
        const char* name;
        Kind kind;
        std::string url;
        std::int64_t memory_limit;
        std::int64_t file_limit;
        WebResult result;
    };
    const std::int64_t mib = 1 << 20;
    // The limit itself is still allowed: 262161 bytes pass under a limit of 262161. The last row
    // gives a download a memory limit of 1024, which must not matter.
    const Case cases[] = {
        {"declared 4 GB, default limit", Kind::Get, hostile.url("/declares-4gb"),
         engine::kDefaultMemoryLimit, engine::kDefaultFileLimit, WebResult::NetworkError},
        {"declared 4 GB to a file", Kind::Download, hostile.url("/declares-4gb"),
         engine::kDefaultMemoryLimit, engine::kDefaultFileLimit, WebResult::NetworkError},
        {"endless stream in memory", Kind::Get, hostile.url("/endless"), mib,
         engine::kDefaultFileLimit, WebResult::NetworkError},
        {"endless stream to a file", Kind::Download, hostile.url("/endless"),
         engine::kDefaultMemoryLimit, mib, WebResult::NetworkError},
        {"exactly at the limit", Kind::Get, server_.url("/blob"), std::int64_t(blob_.size()),
         engine::kDefaultFileLimit, WebResult::Success},
        {"a file is not held to the memory limit", Kind::Download, server_.url("/blob"), 1024,
         engine::kDefaultFileLimit, WebResult::Success},
    };
    const auto target = dir_ / "bundle.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(target, "the good copy");
        engine::WebRequestOptions options;
        options.memory_limit = c.memory_limit;
        options.file_limit = c.file_limit;
        auto request = c.kind == Kind::Get ? client_.get(c.url, std::move(options))
                                           : client_.download(c.url, target, std::move(options));
        // Shorter than the 10 s after which the endless streams stop by themselves, so passing
        // means that the client ended them.
        ASSERT_TRUE(finish(request, 8s));
        EXPECT_EQ(request->result(), c.result) << request->error();
        // Picks the limit that applies to this kind of request. Even the block that would cross it
        // must not be counted as downloaded.
        const std::int64_t limit = c.kind == Kind::Get ? c.memory_limit : c.file_limit;
        EXPECT_LE(request->downloaded_bytes(), limit);
        EXPECT_FALSE(std::filesystem::exists(target.string() + ".part"));
        if (c.result == WebResult::Success) {
            // Success means the whole blob, in memory or on disk.
            EXPECT_EQ(c.kind == Kind::Get ? request->body() : read_file(target), blob_);
            continue;
        }
        EXPECT_NE(request->error().find("too large"), std::string::npos) << request->error();
        // What had been collected before the limit was hit is thrown away, not handed over as a
        // partial body.
        EXPECT_TRUE(request->body().empty());
        EXPECT_TRUE(read_file(target) == "the good copy");  // no dump of a huge file
    }
}

TEST_F(Web, ADeclaredLengthPastTheLimitIsRefusedBeforeTheBody) {
    HostileServer hostile;
    const auto started = Clock::now();
    auto request = client_.get(hostile.url("/declares-4gb"));
    ASSERT_TRUE(finish(request));
    // Zero bytes shows that the refusal rests on the length header alone. The message repeats the
    // declared size.
    EXPECT_EQ(request->downloaded_bytes(), 0);
    EXPECT_NE(request->error().find("declares 4000000000"), std::string::npos) << request->error();
    EXPECT_LT(Clock::now() - started, 2s);
}

// The answers would take 30 gaps: 9 s at 300 ms and 27 s at 900 ms. Both are cut off earlier by
// the limit on the whole request.
TEST_F(Web, ATrickledAnswerEndsAtTheOverallDeadline) {
    HostileServer hostile;
    struct Case {
        const char* name;
        bool post;
        std::chrono::seconds total;  // 0: the default of the kind
        int gap_ms;
        std::chrono::seconds deadline;
    };
    // Without an overall deadline the stall check never fires on these: bytes keep coming.
    const Case cases[] = {
        {"get, 2 s", false, 2s, 300, 2s},
        {"post, the default", true, 0s, 900, engine::kPostTotalTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::WebRequestOptions options;
        // Zero leaves the choice to the client, which the second row uses to check the default for
        // posts.
        options.timeouts.total = c.total;
        const std::string url = hostile.url("/trickle?gap_ms=" + std::to_string(c.gap_ms));
        const auto started = Clock::now();
        auto request = c.post ? client_.post(url, "{}", std::move(options))
                              : client_.get(url, std::move(options));
        ASSERT_TRUE(finish(request, c.deadline + 10s));
        const auto took = Clock::now() - started;
        EXPECT_EQ(request->result(), WebResult::NetworkError) << request->error();
        // Leaves out the first letter, so both "Timed out" and "timed out" match.
        EXPECT_NE(request->error().find("imed out"), std::string::npos) << request->error();
        // The answer was coming in when it was cut off, so this is not a failure to connect.
        EXPECT_GT(request->downloaded_bytes(), 0);
        // Allows 100 ms of timer slack below the deadline and 2 s above it.
        EXPECT_GE(took, c.deadline - 100ms);
        EXPECT_LT(took, c.deadline + 2s);
    }
}

// An origin is scheme, host and port together. The two servers share a host, so here it is the
// port or the scheme that differs. A get or download follows redirects inside its origin and fails
// on the first one that leaves it.
TEST_F(Web, RedirectsStayWithinTheirOrigin) {
    int elsewhere_requests = 0;
    // The counter is raised on server threads and read by the test, so both sides take this lock.
    std::mutex mutex;
    testing_support::LoopbackServer elsewhere;
    const auto count = [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        ++elsewhere_requests;
        res.set_content("taken", "text/plain");
    };
    elsewhere.server().Get("/report", count);
    elsewhere.server().Post("/report", count);
    elsewhere.start();

    // The locations are made per request: the ports are known once both listen.
    testing_support::LoopbackServer origin;
    // Registers the same answer for GET and POST. The location is a function, called when a
    // request comes in.
    const auto redirect = [&](const char* path, int code, auto location) {
        const auto answer = [code, location](const httplib::Request&, httplib::Response& res) {
            res.status = code;
            res.set_header("Location", location());
        };
        origin.server().Get(path, answer);
        origin.server().Post(path, answer);
    };
    const auto elsewhere_port = [&] { return std::to_string(elsewhere.port()); };
    origin.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello world", "text/plain");
    });
    redirect("/to-hello", 302, [] { return std::string("/hello"); });
    redirect("/to-elsewhere", 307, [&] { return elsewhere.url("/report"); });
    // Without a scheme the address takes over that of the current request. The port still makes it
    // another origin.
    redirect("/to-elsewhere-no-scheme", 301,
             [&] { return "//127.0.0.1:" + elsewhere_port() + "/report"; });
    // Same host and port, with a different scheme as the sole change.
    redirect("/to-https", 308,
             [&] { return "https://127.0.0.1:" + std::to_string(origin.port()) + "/hello"; });
    // The first hop stays inside the origin and the second leaves it, so checking just the first
    // redirect would not be enough.
    redirect("/hop", 302, [] { return std::string("/to-elsewhere"); });
    origin.start();

    enum class Kind { Get, Download, Post };
    struct Case {
        const char* path;
        Kind kind;
        WebResult result;
        long code;
    };
    // For a post the redirect itself is the answer: it is reported as an HTTP error with its own
    // code, 307 or 302, and the body is not sent again.
    const Case cases[] = {
        {"/to-hello", Kind::Get, WebResult::Success, 200},
        {"/to-hello", Kind::Download, WebResult::Success, 200},
        {"/to-elsewhere", Kind::Get, WebResult::NetworkError, 0},
        {"/to-elsewhere", Kind::Download, WebResult::NetworkError, 0},
        {"/to-elsewhere-no-scheme", Kind::Get, WebResult::NetworkError, 0},
        {"/to-https", Kind::Get, WebResult::NetworkError, 0},
        {"/hop", Kind::Get, WebResult::NetworkError, 0},
        // A post follows nothing, not even its own origin.
        {"/to-elsewhere", Kind::Post, WebResult::HttpError, 307},
        {"/to-hello", Kind::Post, WebResult::HttpError, 302},
    };
    const auto target = dir_ / "bundle.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " kind " + std::to_string(int(c.kind)));
        write_file(target, "the good copy");
        const std::string url = origin.url(c.path);
        auto request = c.kind == Kind::Get        ? client_.get(url)
                       : c.kind == Kind::Download ? client_.download(url, target)
                                                  : client_.post(url, "signed body");
        ASSERT_TRUE(finish(request));
        EXPECT_EQ(request->result(), c.result) << request->error();
        EXPECT_EQ(request->response_code(), c.code);
        if (c.result == WebResult::NetworkError) {
            EXPECT_NE(request->error().find("another origin"), std::string::npos)
                << request->error();
        }
        if (c.kind == Kind::Download) {
            // A refused redirect must leave the old file alone, just like other failed downloads.
            EXPECT_EQ(read_file(target),
                      c.result == WebResult::Success ? "hello world" : "the good copy");
        }
    }
    std::lock_guard lock(mutex);
    // Checks the receiving end: not only did the requests fail, the other server was not contacted
    // at all.
    EXPECT_EQ(elsewhere_requests, 0);
}

// A fake interface list for the reachability rules.
struct FakeInterface {
    const char* name;
    unsigned flags;
    const char* address;  // IPv4 or IPv6 text; null for none
};

// Builds the kind of linked list that getifaddrs returns. The nodes point into the object's own
// vectors, so it has to stay alive, and must not be copied, while the list from head() is in use.
class FakeInterfaces {
public:
    // Both vectors get their full size up front, since growing them would move the elements that
    // the pointers refer to. Their elements start out zeroed, so an entry without an address keeps
    // a null ifa_addr.
    explicit FakeInterfaces(std::vector<FakeInterface> list)
        : nodes_(list.size()), addresses_(list.size()) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            ifaddrs& node = nodes_[i];
            node.ifa_name = const_cast<char*>(list[i].name);
            node.ifa_flags = list[i].flags;
            node.ifa_next = i + 1 < list.size() ? &nodes_[i + 1] : nullptr;
            if (!list[i].address)
                continue;
            auto* storage = &addresses_[i];
            // inet_pton returns 1 only when the text fits the family, so IPv4 is tried first and
            // then IPv6. The family is set to the one that matched, since that tells a reader how
            // to view the storage.
            if (inet_pton(AF_INET, list[i].address,
                          &reinterpret_cast<sockaddr_in*>(storage)->sin_addr) == 1) {
                storage->ss_family = AF_INET;
            } else if (inet_pton(AF_INET6, list[i].address,
                                 &reinterpret_cast<sockaddr_in6*>(storage)->sin6_addr) == 1) {
                storage->ss_family = AF_INET6;
            }
            node.ifa_addr = reinterpret_cast<sockaddr*>(storage);
        }
    }
    // An empty list is a null head, as there is no node to point to.
    const ifaddrs* head() const { return nodes_.empty() ? nullptr : nodes_.data(); }

private:
    std::vector<ifaddrs> nodes_;
    std::vector<sockaddr_storage> addresses_;
};

TEST(Reachability, ComesFromAnUpInterfaceWithARealAddress) {
    using engine::NetworkReachability;
    // Both flags are needed: an interface that is up but not running, as in the "down" row, does
    // not count.
    constexpr unsigned up = IFF_UP | IFF_RUNNING;
    const FakeInterface loopback{"lo", up | IFF_LOOPBACK, "127.0.0.1"};
    struct Case {
        const char* name;
        std::vector<FakeInterface> interfaces;
        NetworkReachability expected;
    };
    // Loopback and link-local addresses do not count, since they lead no further than the machine
    // or its own link. One usable interface is enough, wherever it stands in the list. The list
    // has one entry per address, so an interface name may appear twice.
    const Case cases[] = {
        {"nothing", {}, NetworkReachability::NotReachable},
        {"loopback only",
         {loopback, {"lo", up | IFF_LOOPBACK, "::1"}},
         NetworkReachability::NotReachable},
        {"wired IPv4",
         {loopback, {"eth0", up, "192.0.2.7"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"IPv6 only",
         {loopback, {"wlan0", up, "2001:db8::5"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"down", {loopback, {"eth0", IFF_UP, "192.0.2.7"}}, NetworkReachability::NotReachable},
        {"no address", {loopback, {"eth0", up, nullptr}}, NetworkReachability::NotReachable},
        {"link-local only",
         {{"eth0", up, "fe80::1"}, {"eth0", up, "169.254.3.4"}},
         NetworkReachability::NotReachable},
        {"one good among bad",
         {{"eth0", IFF_UP, "192.0.2.7"}, {"eth1", up, "198.51.100.2"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInterfaces fake(c.interfaces);
        EXPECT_EQ(engine::reachability_of(fake.head()), c.expected);
    }
}

TEST(Reachability, ProbesAtMostOncePerCachePeriodAndCanBeForced) {
    using engine::NetworkReachability;
    int probes = 0;
    auto answer = NetworkReachability::ReachableViaLocalAreaNetwork;
    // The probe is passed in and reads answer by reference, so the test can change the network's
    // state and count how often it is asked.
    engine::Reachability reachability(
        [&] {
            ++probes;
            return answer;
        },
        50ms);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(reachability.current(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // All hundred calls fit into the 50 ms period, so the first result serves them all.
    EXPECT_EQ(probes, 1);

    answer = NetworkReachability::NotReachable;
    // 10 ms longer than the cache period, so the next call has to probe again and sees the changed
    // answer.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(reachability.current(), NetworkReachability::NotReachable);
    EXPECT_EQ(probes, 2);

    // A forced value wins over what the probe last reported.
    reachability.force(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(reachability.current(), NetworkReachability::ReachableViaLocalAreaNetwork);
    // An empty value lifts the override, and the probe's answer shows through again.
    reachability.force(std::nullopt);
    EXPECT_EQ(reachability.current(), NetworkReachability::NotReachable);
}

}  // namespace
