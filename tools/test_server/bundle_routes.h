#pragma once
// Bundle hosting and the manifest update protocol for the stand-in servers.
//
// BundleHost plugs into any httplib server: it serves bundle files under the
// remote URL scheme ("/online/V<v>/<bid><crc>.u3d", "test" for the test server),
// manifest bundles under "/manifests/V<ver>/S<sver>/manifest_android.u3d", and
// answers the signed, enciphered post "/games/crucial" with the protocol of the
// manifest it offers. Each of the three can be switched to a fault.
//
// BundleTestServer is a loopback server that carries only these routes, for
// tests that need them beside the game server.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bundles/manifest_types.h"
#include "engine/bytes.h"
#include "tools/test_server/game_test_server.h"

namespace httplib {
class Server;
struct Response;
}  // namespace httplib

namespace tools {

inline constexpr std::string_view kManifestUpdatePath = "/games/crucial";

enum class BundleFault {
    None,
    NotFound,     // 404
    ServerError,  // 500
    Stall,        // hold the answer until ReleaseStalls() or the stall limit
    Truncated,    // promise the whole body and hang up halfway
    WrongBytes,   // 200 with other bytes than the check code promises
    Junk,         // 200 with bytes that are neither JSON nor a bundle
};

// What a route of the host is: the protocol post, a manifest bundle, or a bundle.
enum class BundleRoute { Protocol, Manifest, Bundle };

using SignedPostChecker = std::function<ReceivedPost(std::string_view path, std::string_view body)>;

class BundleHost {
public:
    explicit BundleHost(SignedPostChecker checker);
    ~BundleHost();
    BundleHost(const BundleHost&) = delete;
    BundleHost& operator=(const BundleHost&) = delete;

    // Adds the routes; the server must outlive its use of them.
    void Attach(httplib::Server& server);
    // "http://127.0.0.1:<port>/", the manifests' url and the root of manifest links.
    void SetBaseUrl(std::string baseUrl);
    std::string BaseUrl() const;

    // Hosts a bundle file (header included) and gives its manifest row.
    game::QBundleConfig PublishBundle(const std::string& bid, int v, int sv, engine::Bytes file,
                                      bool testServer = false);
    // Hosts the manifest as a manifest bundle and offers it in the protocol answer.
    game::ManifestUpdateProtocol PublishManifest(const game::QBundleManifest& manifest);
    // Offers this protocol as it is (its url and crc need not be hosted).
    void OfferProtocol(game::ManifestUpdateProtocol protocol);

    void SetFault(BundleRoute route, BundleFault fault);
    void ClearFaults();
    void ReleaseStalls();
    void SetStallLimit(std::chrono::milliseconds limit);

    // Requests seen per route.
    int Requests(BundleRoute route) const;
    std::vector<ReceivedPost> ProtocolPosts() const;
    // Wakes stalled handlers for good (before the server stops).
    void Stop();

private:
    struct Hosted {
        std::string body;
    };
    void Serve(BundleRoute route, const std::string& path, const std::string& body,
               httplib::Response& response);
    bool WaitOutStall();

    SignedPostChecker checker_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string baseUrl_;
    std::map<std::string, Hosted> files_;
    std::optional<game::ManifestUpdateProtocol> offered_;
    std::map<BundleRoute, BundleFault> faults_;
    std::map<BundleRoute, int> requests_;
    std::vector<ReceivedPost> posts_;
    std::chrono::milliseconds stallLimit_{30000};
    std::uint64_t stallGeneration_ = 0;
    bool stopping_ = false;
};

class BundleTestServer {
public:
    explicit BundleTestServer(GameServerKeys keys);
    ~BundleTestServer();
    BundleTestServer(const BundleTestServer&) = delete;
    BundleTestServer& operator=(const BundleTestServer&) = delete;

    bool Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>", the game server address to configure.
    std::string base_url() const;
    BundleHost& host() { return *host_; }

private:
    GameTestServer checker_;
    std::unique_ptr<BundleHost> host_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace tools
