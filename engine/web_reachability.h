#pragma once
// Whether the machine could reach the internet, judged from its network
// interfaces. The desktop has no carrier network, so it never reports one.

#include <chrono>
#include <functional>
#include <optional>

struct ifaddrs;

namespace engine {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork,
};

// LAN when any interface is up and running, is not loopback, and has an IPv4 or
// IPv6 address that is not link-local (link-local alone reaches nothing).
NetworkReachability reachability_of(const ifaddrs* interfaces);
// Reads the machine's interfaces now.
NetworkReachability probe_network_interfaces();

// Answers from a cached probe so callers may ask every frame.
class Reachability {
public:
    using Probe = std::function<NetworkReachability()>;

    explicit Reachability(Probe probe = probe_network_interfaces,
                          std::chrono::steady_clock::duration cache_for = std::chrono::seconds(1));

    NetworkReachability current();
    // Tests force an answer; nullopt returns to probing.
    void force(std::optional<NetworkReachability> value) { forced_ = value; }

private:
    Probe probe_;
    std::chrono::steady_clock::duration cache_for_;
    std::optional<NetworkReachability> forced_;
    std::optional<NetworkReachability> cached_;
    std::chrono::steady_clock::time_point probed_at_;
};

}  // namespace engine
