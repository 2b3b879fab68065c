/*
 * Exercises the game test server at two levels. Some tests call CheckSignedPost directly with
 * posts built by Signed and Encipher, under a clock the test sets, and compare the verdict text.
 * The others, on the GameTestServerLimits fixture, start a real server and talk to it over
 * loopback, with httplib as the ordinary client and RawPeer as the ill-behaved one, to check size
 * limits, what is kept of refused posts, and slow connections.
 */
#include "tools/test_server/game_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/base64.h"
#include "engine/bytes.h"
#include "engine/crypto.h"

namespace {

using namespace std::chrono;

const tools::GameServerKeys kKeys{"AppKey34", "SignSecret46", "PostKey", "com.example.game"};
// 365 days of 86400 seconds: stamps count seconds from 2023-01-01 00:00 UTC, not from the Unix
// epoch. It has to agree with the date the tests give to SetClock.
constexpr std::int64_t kNowSt = 31536000;  // 2024-01-01 00:00:00 UTC

// XORs the text with the repeating key, then encodes it as Base64. With "PostKey", byte 7 meets
// 'P' again. The key must not be empty, because its size is the divisor.
std::string Encipher(const std::string& text, const std::string& key) {
    engine::Bytes bytes = engine::to_bytes(text);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
    return engine::base64_encode(bytes);
}

// The signed text for kNowSt is "AppKey34.31536000.POST.com.example.game". The digest covers these
// four parts and no other field, and its 48 bytes become 96 hex digits. _dvsp holds JSON as a
// string within the JSON.
engine::Json Signed(std::int64_t st) {
    const std::string text =
        kKeys.app_key + "." + std::to_string(st) + ".POST." + kKeys.package_name;
    return {{"_dvsp", "{\"w0\":\"\"}"},
            {"_ak", kKeys.app_key},
            {"_st", st},
            {"_hs", engine::to_hex(engine::hmac_sha384(engine::to_bytes(kKeys.sign_secret),
                                                       engine::to_bytes(text)))},
            {"_pn", kKeys.package_name}};
}

TEST(GameTestServer, ChecksEveryPartOfASignedPost) {
    tools::GameTestServer server(kKeys);
    server.SetClock([] { return system_clock::time_point(sys_days(year(2024) / 1 / 1)); });
    struct Case {
        std::string name;
        std::string raw;
        std::string verdict;
    };
    // The change is made after signing, so the digest still belongs to the unchanged fields.
    const auto body = [](auto change) {
        engine::Json json = Signed(kNowSt);
        change(json);
        return Encipher(engine::dump_json(json), kKeys.post_key);
    };
    // All cases run on one server, and "good" spends the signature for kNowSt. The later cases
    // with that stamp still get their own verdicts, so those checks come before the one for used
    // signatures; a second valid post with this stamp would fail. The window is 300 s inclusive:
    // an age of 300 passes and 301 is stale.
    const Case cases[] = {
        {"good", body([](auto&) {}), "ok"},
        {"within the window", Encipher(engine::dump_json(Signed(kNowSt - 300)), kKeys.post_key),
         "ok"},
        {"stale", Encipher(engine::dump_json(Signed(kNowSt - 301)), kKeys.post_key),
         "stale time stamp"},
        {"empty", "", "body is not Base64"},
        {"plain JSON", engine::dump_json(Signed(kNowSt)), "body is not Base64"},
        {"other post key", Encipher(engine::dump_json(Signed(kNowSt)), "Other"),
         "body does not decipher to a JSON object"},
        {"app key", body([](auto& j) { j["_ak"] = "AppKey35"; }), "wrong application key"},
        {"package", body([](auto& j) { j["_pn"] = "com.other"; }), "wrong package name"},
        {"stamp as text", body([](auto& j) { j["_st"] = std::to_string(kNowSt); }),
         "no time stamp"},
        {"digest", body([](auto& j) { j["_hs"] = std::string(96, '0'); }), "wrong signature"},
        {"upper-case digest", body([](auto& j) {
             // The same digest value in other letters: the comparison is of the text, so
             // lower-case hex is required. The cast to unsigned char keeps toupper defined for any
             // char.
             std::string hs = j["_hs"];
             for (char& c : hs)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             j["_hs"] = hs;
         }),
         "wrong signature"},
        {"no device record", body([](auto& j) { j.erase("_dvsp"); }), "no device parameters"},
        {"device record not JSON", body([](auto& j) { j["_dvsp"] = "w0"; }),
         "device parameters are not a JSON object"},
    };
    for (const auto& c : cases) {
        const tools::ReceivedPost post = server.CheckSignedPost(tools::kFeedbackPath, c.raw);
        EXPECT_EQ(post.verdict, c.verdict) << c.name;
        EXPECT_EQ(post.accepted, c.verdict == "ok") << c.name;
    }
}

// A raw connection to the server, for peers that no well-behaved client imitates.
class RawPeer {
public:
    // A failed socket or connect does not throw; it leaves connected() false, which callers assert
    // before sending.
    explicit RawPeer(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ =
            fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a closed connection into a false result; without it SIGPIPE
    // would end the whole test program. A partial write counts as failure too.
    bool Send(std::string_view bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What the server sends within `limit`, up to its first 512 bytes; empty when
    // nothing came.
    std::string Answer(milliseconds limit) {
        pollfd ready{fd_, POLLIN, 0};
        // Both a timeout (0) and a poll error (-1) give the empty answer.
        if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0)
            return {};
        char buffer[512];
        // Reads once, so a long answer may come back in part; that is enough for the status line
        // the tests look at.
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    // True when the server has closed the connection within `limit`.
    bool ClosedWithin(milliseconds limit) {
        const auto deadline = steady_clock::now() + limit;
        while (steady_clock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            // Waits in slices of 50 ms so that the deadline is looked at again, and may overrun it
            // by one slice.
            if (::poll(&ready, 1, 50) > 0) {
                char buffer[512];
                // 0 means an orderly close and -1 an error such as a reset; both count as closed.
                // Data still arriving is read and dropped, so an answer sent before the close does
                // not hide it.
                if (::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)
                    return true;
            }
        }
        return false;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class GameTestServerLimits : public ::testing::Test {
protected:
    // Each test gets a server of its own, so Received() holds that test's posts alone. A fatal
    // failure here keeps the test body from running against a port that is not open.
    void SetUp() override { ASSERT_TRUE(server_.Start()); }
    tools::GameTestServer server_{kKeys};
};

TEST_F(GameTestServerLimits, ATooLongBodyIsRefusedBeforeItIsRead) {
    struct Case {
        const char* name;
        std::string head;
        std::string body;  // sent after the head, before waiting for the answer
        const char* status;
    };
    const std::string path(tools::kFeedbackPath);
    // The size line is hexadecimal: 100000 is 1048576 bytes. Two such chunks make 2 MiB, and no
    // closing zero chunk follows, so the answer has to come without the body ever ending.
    const std::string chunk = std::string("100000\r\n") + std::string(0x100000, 'A') + "\r\n";
    const Case cases[] = {
        {"declares 2 GB",
         "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000000\r\n\r\n", "QUFB",
         "413"},
        {"declares past 64 bits",
         "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         "", "413"},
        {"chunked past the limit",
         "POST " + path + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         chunk + chunk, "411"},
        {"no length, sent until the peer closes", "POST " + path + " HTTP/1.1\r\nHost: x\r\n\r\n",
         chunk + chunk, "411"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer(server_.port());
        ASSERT_TRUE(peer.connected());
        ASSERT_TRUE(peer.Send(c.head));
        // The result is ignored on purpose: the server may refuse and close before it has taken
        // the 2 MiB, and the send then fails.
        peer.Send(c.body);
        const std::string answer = peer.Answer(seconds(1));
        // "HTTP/1.1 " and a three-digit status are 12 characters.
        EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << answer;
    }
    // Posts refused for their length are not recorded at all, unlike those refused for their
    // content in the next test.
    EXPECT_TRUE(server_.Received().empty());
}

TEST_F(GameTestServerLimits, ARefusedPostKeepsOnlyTheStartOfItsBody) {
    // Base64 that deciphers to no JSON: refused, as a flood of junk would be.
    const std::string junk(tools::kMaxRequestBody - 4, 'A');
    httplib::Client client("127.0.0.1", server_.port());
    const auto answer = client.Post(std::string(tools::kFeedbackPath), junk, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    const auto received = server_.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].verdict, "body does not decipher to a JSON object");
    EXPECT_EQ(received[0].raw_body, junk.substr(0, tools::kRefusedBodyKept));
    EXPECT_FALSE(received[0].body);
}

TEST_F(GameTestServerLimits, SlowPeersDoNotLockOutARealClient) {
    // More slow peers than the machine has cores, each sending a header line every
    // 4 s; all of them stop within 8 s.
    constexpr int kSlowPeers = 16;
    // Held by pointer because RawPeer can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < kSlowPeers; ++i) {
        peers.push_back(std::make_unique<RawPeer>(server_.port()));
        ASSERT_TRUE(peers.back()->connected());
        // No blank line ends the header, so the server keeps waiting for the rest of the request.
        peers.back()->Send("POST /games/bef HTTP/1.1\r\nHost: x\r\n");
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        const auto until = steady_clock::now() + seconds(8);
        for (int line = 0; !stop && steady_clock::now() < until; ++line) {
            for (auto& peer : peers)
                peer->Send("X-Line-" + std::to_string(line) + ": 1\r\n");
            // 40 naps of 100 ms make the 4 s pause, while stop is still noticed within about 100
            // ms.
            for (int i = 0; i < 40 && !stop; ++i)
                std::this_thread::sleep_for(milliseconds(100));
        }
    });
    // Gives the slow peers time to occupy the server before the real client arrives.
    std::this_thread::sleep_for(milliseconds(500));

    httplib::Client client("127.0.0.1", server_.port());
    client.set_connection_timeout(seconds(3));
    client.set_read_timeout(seconds(3));
    const auto started = steady_clock::now();
    const auto answer = client.Post(std::string(tools::kNetworkTimePath), "", "application/json");
    const auto took = steady_clock::now() - started;
    // EXPECT and not ASSERT from here on: an early return would destroy trickle unjoined, which
    // terminates the program.
    EXPECT_TRUE(answer && answer->status == 200);
    EXPECT_LT(took, seconds(1));
    // And the slow peers themselves are let go.
    EXPECT_TRUE(peers.front()->ClosedWithin(seconds(4)));
    stop = true;
    // The thread uses peers and stop by reference, so it has to end before they go out of scope.
    trickle.join();
}

TEST(GameTestServer, ASignatureIsTakenOnce) {
    tools::GameTestServer server(kKeys);
    auto now = system_clock::time_point(sys_days(year(2024) / 1 / 1));
    // Captured by reference, so that advancing now below moves the server's clock.
    server.SetClock([&now] { return now; });
    const auto post = [](std::int64_t st, const char* qt) {
        engine::Json json = Signed(st);
        // QT is added after signing and is not part of the signed text, so posts with the same
        // stamp share one signature whatever their QT.
        json["QT"] = qt;
        return Encipher(engine::dump_json(json), kKeys.post_key);
    };
    struct Case {
        const char* name;
        std::string_view path;
        std::string raw;
        std::string verdict;
    };
    // The order matters, as each accepted post spends its signature for the cases after it. Used
    // signatures are remembered across paths, and stamps need not rise: kNowSt - 200 is accepted
    // after kNowSt + 1.
    const Case cases[] = {
        {"first", tools::kFeedbackPath, post(kNowSt, "hello"), "ok"},
        {"the same again", tools::kFeedbackPath, post(kNowSt, "hello"), "signature already used"},
        {"the same elsewhere", tools::kCrashNotePath, post(kNowSt, "hello"),
         "signature already used"},
        {"changed under the old signature", tools::kFeedbackPath, post(kNowSt, "changed"),
         "signature already used"},
        {"the next second", tools::kFeedbackPath, post(kNowSt + 1, "hello"), "ok"},
        {"an earlier second in the window", tools::kCrashNotePath, post(kNowSt - 200, "hello"),
         "ok"},
    };
    for (const auto& c : cases) {
        const tools::ReceivedPost checked = server.CheckSignedPost(c.path, c.raw);
        EXPECT_EQ(checked.verdict, c.verdict) << c.name;
        EXPECT_EQ(checked.accepted, c.verdict == "ok") << c.name;
    }
    // A wider window later does not bring a spent signature back.
    now += seconds(100);
    // The stamp is now 100 s old, well within the window, so the refusal can only be for reuse and
    // not for age.
    server.SetTimeStampWindow(seconds(1000));
    EXPECT_EQ(server.CheckSignedPost(tools::kFeedbackPath, post(kNowSt, "hello")).verdict,
              "signature already used");
}

}  // namespace
