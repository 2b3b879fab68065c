// The stand-in game server for local play: serves on a loopback port with the keys
// of a game configuration file until interrupted, and hosts a content build's
// remote folder (the build's own one when it exists) for the manifest update.
//
//   test_server [--config content/config/game_config.json] [--port 8080] [--remote DIR]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/game_config.h"
#include "framework/package_identity.h"
#include "tools/test_server/bundle_routes.h"
#include "tools/test_server/game_test_server.h"
#include "tools/test_server/remote_folder.h"

int main(int argc, char** argv) {
    std::string config = "content/config/game_config.json";
    int port = 8080;
    std::string remote;
#ifdef CONTENT_REMOTE_DIR
    if (std::filesystem::is_directory(CONTENT_REMOTE_DIR))
        remote = CONTENT_REMOTE_DIR;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--config" && i + 1 < argc) {
            config = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--remote" && i + 1 < argc) {
            remote = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--config FILE] [--port N] [--remote DIR]\n", argv[0]);
            return 2;
        }
    }
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "test_server: bad port\n");
        return 2;
    }
    game::GameConfigValues values;
    if (!game::GameConfig::ApplyFile(config, values))
        return 1;

    // Signals are taken by sigwait below, so the server's threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tools::GameTestServer server(
        {values.app_key, values.sign_secret, values.post_key, std::string(game::kPackageName)});
    tools::BundleHost bundles([&server](std::string_view path, std::string_view body) {
        return server.CheckSignedPost(path, body);
    });
    server.AddRoutes([&bundles](httplib::Server& http) { bundles.Attach(http); });
    bundles.SetBaseUrl("http://127.0.0.1:" + std::to_string(port) + "/");
    if (!remote.empty()) {
        std::string error;
        const int hosted = tools::HostRemoteFolder(bundles, remote, &error);
        if (hosted < 0) {
            std::fprintf(stderr, "test_server: %s\n", error.c_str());
            return 1;
        }
        std::printf("test_server: hosting %d bundles of %s\n", hosted, remote.c_str());
    }
    if (!server.Start("127.0.0.1", port)) {
        std::fprintf(stderr, "test_server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("test_server: listening on %s\n", server.base_url().c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    bundles.Stop();
    server.Stop();
    return 0;
}
