/*
 * Serves files from memory over loopback HTTP, so a download test can make one path fail in a
 * chosen way and count the requests it got. The test changes files and answers while handler
 * threads read them, so one mutex guards the three maps. A GET goes through Handle, which copies
 * the file under the lock and answers after letting it go; a POST is answered from a map of its
 * own.
 */
#pragma once
// A loopback content server for download tests: files by path, each answer
// switchable to a fault, and a count of the requests per path.

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "support/loopback_server.h"

namespace bundles_test {

// Truncated announces the full length but sends half, Trickle sends small pieces with pauses, and
// Hold waits before a complete answer.
enum class Serve { Normal, Hold, Trickle, Status404, Truncated };

class ContentServer {
public:
    // Both routes are set before start(), so no request meets a server without them.
    ContentServer() {
        server_.server().Get(R"(/.*)",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 Handle(request, response);
                             });
        server_.server().Post(R"(/.*)",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  std::lock_guard lock(mutex_);
                                  // Counted before the lookup, so a POST answered with 404 counts
                                  // too.
                                  ++requests_[request.path];
                                  auto it = posts_.find(request.path);
                                  if (it == posts_.end()) {
                                      response.status = 404;
                                      return;
                                  }
                                  response.set_content(it->second, "application/json");
                              });
        server_.start();
    }

    // Replaces both body and mode: putting a path again without a mode makes it Normal.
    void Put(const std::string& path, std::string body, Serve mode = Serve::Normal) {
        std::lock_guard lock(mutex_);
        files_[path] = {std::move(body), mode};
    }
    // Every POST to `path` is answered with `body`.
    void AnswerPost(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        posts_[path] = std::move(body);
    }
    void SetMode(const std::string& path, Serve mode) {
        std::lock_guard lock(mutex_);
        // An unknown path gets an empty file here, so it no longer answers 404 in Normal mode. Put
        // the file first, as a later Put overwrites the mode.
        files_[path].mode = mode;
    }
    // GET and POST requests to a path share one count; a path not yet asked for gives 0.
    int Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }
    int TotalRequests() const {
        std::lock_guard lock(mutex_);
        int total = 0;
        for (const auto& [path, count] : requests_)
            total += count;
        return total;
    }
    std::string Url(const std::string& path) const { return server_.url(path); }
    std::string Root() const { return server_.url("/"); }
    void Release() { server_.release(); }

private:
    struct File {
        std::string body;
        Serve mode = Serve::Normal;
    };

    void Handle(const httplib::Request& request, httplib::Response& response) {
        // A copy, so the lock is not kept while an answer is held; otherwise Put, Requests and the
        // other handlers would wait with it. A later Put does not change an answer under way.
        File file;
        {
            std::lock_guard lock(mutex_);
            ++requests_[request.path];
            auto it = files_.find(request.path);
            if (it == files_.end()) {
                response.status = 404;
                return;
            }
            file = it->second;
        }
        switch (file.mode) {
            case Serve::Normal:
                response.set_content(file.body, "application/octet-stream");
                return;
            case Serve::Status404:
                response.status = 404;
                return;
            case Serve::Hold:
                server_.hold(std::chrono::seconds(20));
                response.set_content(file.body, "application/octet-stream");
                return;
            case Serve::Truncated: {
                // The provider runs after Handle has returned and `file` is gone, so the lambda
                // shares ownership of the body. A body of 1000 bytes is announced as 1000, and 500
                // are sent before the hang-up.
                auto body = std::make_shared<std::string>(file.body);
                response.set_content_provider(
                    body->size(), "application/octet-stream",
                    [body](size_t offset, size_t, httplib::DataSink& sink) {
                        if (offset == 0)
                            sink.write(body->data(), body->size() / 2);
                        return false;  // hang up halfway
                    });
                return;
            }
            case Serve::Trickle: {
                auto body = std::make_shared<std::string>(file.body);
                response.set_content_provider(
                    body->size(), "application/octet-stream",
                    [body](size_t offset, size_t, httplib::DataSink& sink) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(250));
                        // The last piece is whatever remains: 150 bytes go out as 64, 64 and 22,
                        // taking at least 750 ms.
                        const size_t step = std::min<size_t>(body->size() - offset, 64);
                        sink.write(body->data() + offset, step);
                        return true;
                    });
                return;
            }
        }
    }

    // Mutable so that the const counters can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, File> files_;
    std::map<std::string, std::string> posts_;
    std::map<std::string, int> requests_;
    // Last, so it stops and joins its handlers before what they read goes.
    testing_support::LoopbackServer server_;
};

}  // namespace bundles_test
