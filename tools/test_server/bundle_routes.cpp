/*
 * Serves published bundles and manifests over HTTP, answers signed update posts, and can spoil the
 * replies of a chosen route on demand. Publishing stores a file under its request path; a handler
 * counts the request, copies what it needs and passes it to Serve, which applies the route's
 * current fault. One mutex guards the shared state and is released before a reply is built, so a
 * stalled request does not block the others. BundleTestServer joins such a host to its own HTTP
 * server and listening thread.
 */
#include "tools/test_server/bundle_routes.h"

#include <httplib.h>

#include "bundles/qbundle_security.h"
#include "engine/bundle_file.h"
#include "engine/json.h"

namespace tools {

namespace {

std::string Text(const engine::Bytes& bytes) {
    return engine::to_string(bytes);
}

}  // namespace

BundleHost::BundleHost(SignedPostChecker checker) : checker_(std::move(checker)) {}

// Stop wakes stalled handlers but does not wait for them to return. The handlers hold a pointer to
// this host, so the HTTP server must have finished with them before the host goes.
BundleHost::~BundleHost() {
    Stop();
}

void BundleHost::Attach(httplib::Server& server) {
    auto files = [this](BundleRoute route) {
        return [this, route](const httplib::Request& request, httplib::Response& response) {
            std::optional<std::string> body;
            {
                // The request is counted even if the path is unknown. The body is copied so that
                // the lock can be dropped before Serve, which takes it again.
                std::lock_guard lock(mutex_);
                ++requests_[route];
                auto it = files_.find(request.path);
                if (it != files_.end())
                    body = it->second.body;
            }
            // An unknown path gets its 404 whatever fault is set for the route.
            if (!body) {
                response.status = 404;
                return;
            }
            Serve(route, request.path, *body, response);
        };
    };
    // The last part may contain slashes, so a bid that has folders in it still matches.
    server.Get(R"(/(online|test)/V\d+/.+\.u3d)", files(BundleRoute::Bundle));
    server.Get(R"(/manifests/V\d+/S\d+/manifest_android\.u3d)", files(BundleRoute::Manifest));
    server.Post(std::string(kManifestUpdatePath),
                [this](const httplib::Request& request, httplib::Response& response) {
                    ReceivedPost post = checker_(kManifestUpdatePath, request.body);
                    post.content_type = request.get_header_value("Content-Type");
                    std::optional<game::ManifestUpdateProtocol> offered;
                    {
                        std::lock_guard lock(mutex_);
                        ++requests_[BundleRoute::Protocol];
                        // Refused posts are recorded too, together with their verdict.
                        posts_.push_back(post);
                        offered = offered_;
                    }
                    if (!post.accepted) {
                        response.status = post.status;
                        response.set_content(post.verdict, "text/plain");
                        return;
                    }
                    // A well-signed post finds nothing until PublishManifest or OfferProtocol has
                    // been called; faults do not apply to this reply.
                    if (!offered) {
                        response.status = 404;
                        return;
                    }
                    Serve(BundleRoute::Protocol, std::string(kManifestUpdatePath),
                          engine::dump_json(engine::Json(*offered)), response);
                });
}

// Waits for a release, for Stop or for the stall limit, whichever comes first; false means the
// host is stopping. Remembering the generation makes only releases after this point count, and the
// mutex is free during the wait.
bool BundleHost::WaitOutStall() {
    std::unique_lock lock(mutex_);
    const auto generation = stallGeneration_;
    changed_.wait_for(lock, stallLimit_,
                      [&] { return stopping_ || stallGeneration_ != generation; });
    return !stopping_;
}

void BundleHost::Serve(BundleRoute route, const std::string& /*path*/, const std::string& body,
                       httplib::Response& response) {
    BundleFault fault;
    {
        // The lock must end with this block, because the Stall case locks the same mutex in
        // WaitOutStall.
        std::lock_guard lock(mutex_);
        auto it = faults_.find(route);
        fault = it == faults_.end() ? BundleFault::None : it->second;
    }
    const char* type =
        route == BundleRoute::Protocol ? "application/json" : "application/octet-stream";
    switch (fault) {
        case BundleFault::None:
            response.set_content(body, type);
            return;
        case BundleFault::NotFound:
            response.status = 404;
            return;
        case BundleFault::ServerError:
            response.status = 500;
            response.set_content("server error", "text/plain");
            return;
        case BundleFault::Stall:
            // The full body follows however the wait ended, so a stall delays the reply but does
            // not spoil it.
            WaitOutStall();
            response.set_content(body, type);
            return;
        case BundleFault::Truncated: {
            // The provider runs after Serve has returned, so it needs to share ownership of its
            // own copy of the body.
            auto whole = std::make_shared<std::string>(body);
            response.set_content_provider(whole->size(), type,
                                          [whole](size_t offset, size_t, httplib::DataSink& sink) {
                                              // The header announces the full size, but half is
                                              // written before false breaks off the transfer: a
                                              // 10-byte body promises 10 and delivers 5.
                                              if (offset == 0)
                                                  sink.write(whole->data(), whole->size() / 2);
                                              return false;
                                          });
            return;
        }
        case BundleFault::WrongBytes: {
            std::string other = body;
            // Changes every byte but keeps the length, so a size check passes and only a look at
            // the content or its checksum shows the difference.
            for (char& c : other)
                c = static_cast<char>(c ^ 0x5a);
            response.set_content(other, type);
            return;
        }
        case BundleFault::Junk:
            response.set_content("\x01<not json, not a bundle>\xff", type);
            return;
    }
}

void BundleHost::SetBaseUrl(std::string baseUrl) {
    std::lock_guard lock(mutex_);
    baseUrl_ = std::move(baseUrl);
}

std::string BundleHost::BaseUrl() const {
    std::lock_guard lock(mutex_);
    return baseUrl_;
}

game::QBundleConfig BundleHost::PublishBundle(const std::string& bid, int v, int sv,
                                              engine::Bytes file, bool testServer) {
    game::QBundleConfig row;
    row.bid = bid;
    row.v = v;
    row.sv = sv;
    row.crc = game::QBundleSecurity::Md5Hex(file);
    // Kilobytes, rounded up: 1025 bytes give 2, an empty file 0.
    row.size = static_cast<int>((file.size() + 1023) / 1024);
    // The checksum is part of the path, so publishing changed contents adds a new file and the
    // earlier one stays available.
    const std::string path = std::string("/") + (testServer ? "test" : "online") + "/V" +
                             std::to_string(v) + "/" + bid + row.crc + ".u3d";
    std::lock_guard lock(mutex_);
    files_[path] = Hosted{Text(file)};
    return row;
}

// Packs the manifest's JSON into a bundle, hosts it and makes it the current offer. The checksum
// covers the finished bundle file, not the JSON text. The base URL must be set beforehand, since
// the address is put together here and not updated later.
game::ManifestUpdateProtocol BundleHost::PublishManifest(const game::QBundleManifest& manifest) {
    engine::BundleWriter writer;
    writer.add_text("RemoteManifest.json", engine::dump_json(engine::Json(manifest)));
    const engine::Bytes file = writer.file_bytes();
    const std::string path = "/manifests/V" + std::to_string(manifest.ver) + "/S" +
                             std::to_string(manifest.sver) + "/manifest_android.u3d";
    game::ManifestUpdateProtocol protocol;
    protocol.ver = manifest.ver;
    protocol.sver = manifest.sver;
    protocol.crc = game::QBundleSecurity::Md5Hex(file);
    std::lock_guard lock(mutex_);
    std::string root = baseUrl_;
    // The path starts with a slash of its own, so one at the end of the root would be doubled.
    if (!root.empty() && root.back() == '/')
        root.pop_back();
    protocol.url = root + path;
    files_[path] = Hosted{Text(file)};
    offered_ = protocol;
    return protocol;
}

// Replaces the current offer without hosting a file, so a test can announce a version or checksum
// that matches nothing published.
void BundleHost::OfferProtocol(game::ManifestUpdateProtocol protocol) {
    std::lock_guard lock(mutex_);
    offered_ = std::move(protocol);
}

// Stays in force for every later request on the route until it is replaced or cleared; a request
// does not use it up.
void BundleHost::SetFault(BundleRoute route, BundleFault fault) {
    std::lock_guard lock(mutex_);
    faults_[route] = fault;
}

// Requests already stalled keep waiting; ReleaseStalls lets them go.
void BundleHost::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void BundleHost::ReleaseStalls() {
    {
        std::lock_guard lock(mutex_);
        // Changed under the lock so that a handler about to sleep cannot miss it.
        ++stallGeneration_;
    }
    changed_.notify_all();
}

void BundleHost::SetStallLimit(std::chrono::milliseconds limit) {
    // A request already stalled keeps the limit it began with.
    std::lock_guard lock(mutex_);
    stallLimit_ = limit;
}

int BundleHost::Requests(BundleRoute route) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(route);
    return it == requests_.end() ? 0 : it->second;
}

std::vector<ReceivedPost> BundleHost::ProtocolPosts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

// May be called repeatedly. Once stopping_ is set, later stalls end immediately.
void BundleHost::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

// --- BundleTestServer

BundleTestServer::BundleTestServer(GameServerKeys keys)
    : checker_(std::move(keys)),
      host_(std::make_unique<BundleHost>([this](std::string_view path, std::string_view body) {
          // Reaches checker_ through this object, which must therefore stay in place while
          // requests are served.
          return checker_.CheckSignedPost(path, body);
      })),
      server_(std::make_unique<httplib::Server>()) {
    LimitServer(*server_);
    host_->Attach(*server_);
}

BundleTestServer::~BundleTestServer() {
    Stop();
}

bool BundleTestServer::Start(const std::string& host, int port) {
    // Port 0 picks any free port. A failed bind leaves port_ without a usable number, and no
    // thread is started.
    port_ = port == 0 ? server_->bind_to_any_port(host)
                      : (server_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0)
        return false;
    host_->SetBaseUrl(base_url() + "/");
    // The port is already bound here, so a client may connect as soon as Start returns, even if
    // the thread is not yet accepting.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return true;
}

void BundleTestServer::Stop() {
    // Comes first because a stalled handler would otherwise hold up the join until its limit ran
    // out.
    host_->Stop();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string BundleTestServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

}  // namespace tools
