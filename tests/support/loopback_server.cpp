/*
 * Runs a real HTTP or HTTPS listener inside the test process, and reserves a port number for
 * refused connections. The constructor picks the plain or TLS server, and start() binds it,
 * launches the listening thread and returns once it is running. Handlers can park in hold() on a
 * shared mutex and condition variable until release() or the destructor wakes them. A failed setup
 * step aborts the process.
 */
#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testing_support {

namespace {

// A certificate for 127.0.0.1 signed by its own key.
std::unique_ptr<httplib::Server> self_signed_server() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert)
        std::abort();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day ahead, so the dates already hold when a client connects.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equals subject and the same key signs. Signing comes last because the signature
    // covers the fields set before it.
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    if (X509_sign(cert, key, EVP_sha256()) == 0)
        std::abort();
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);  // the server's context holds its own references
    EVP_PKEY_free(key);
    if (!server->is_valid())
        std::abort();
    return server;
}

}  // namespace

LoopbackServer::LoopbackServer(Tls tls)
    : server_(tls == Tls::SelfSigned ? self_signed_server() : std::make_unique<httplib::Server>()),
      scheme_(tls == Tls::SelfSigned ? "https" : "http") {
    // Short keep-alive waits so stop() never lingers on an idle connection.
    server_->set_keep_alive_timeout(1);
}

LoopbackServer::~LoopbackServer() {
    {
        // Set under the lock so a handler about to sleep in hold() cannot miss the wake-up. Waking
        // comes first because the join would otherwise wait out that handler's limit.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

void LoopbackServer::start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        std::abort();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the server runs, so a test that ends at once would
    // otherwise leave the listener blocked and its destructor waiting for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            std::abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string LoopbackServer::url(std::string_view path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

bool LoopbackServer::hold(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // An earlier release() ends the wait at once, since the flag is never cleared. If both flags
    // are set, stopping wins and the result is false.
    changed_.wait_for(lock, limit, [&] { return released_ || stopping_; });
    return released_ && !stopping_;
}

void LoopbackServer::release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

RefusingPort::RefusingPort() {
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back.
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    ::close(socket_);
}

}  // namespace testing_support
