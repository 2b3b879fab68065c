#pragma once
// An HTTP server on 127.0.0.1 and a free port, serving on its own threads for
// the life of the object. Register routes on server() before start(). With
// Tls::SelfSigned it speaks HTTPS with a fresh certificate no client trusts.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

class LoopbackServer {
public:
    enum class Tls { Off, SelfSigned };

    explicit LoopbackServer(Tls tls = Tls::Off);
    ~LoopbackServer();  // lets held handlers go, stops and joins
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *server_; }
    void start();  // aborts the test binary if no port can be bound

    int port() const { return port_; }
    std::string url(std::string_view path) const;

    // For handlers that hold an answer back: returns true once release() is
    // called, false when `limit` passes or the server stops first.
    bool hold(std::chrono::milliseconds limit);
    void release();

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool stopping_ = false;
};

// A loopback port bound but never listening, so connecting to it is refused;
// kept bound for the object's life so no other process can take it meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace testing_support
