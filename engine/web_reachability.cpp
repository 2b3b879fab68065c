/*
 * Judges from the interface list alone, without sending anything, whether the machine has a usable
 * address, and remembers the verdict for a while. A forced value is returned before the cache or
 * the probe is touched; otherwise current() runs its probe again once the cached answer is old
 * enough. Nothing here locks, so calls on one Reachability must not overlap.
 */
#include "engine/web_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <utility>

namespace engine {

namespace {

bool is_routable(const sockaddr* address) {
    // getifaddrs can list an interface with a null address.
    if (!address)
        return false;
    if (address->sa_family == AF_INET) {
        const auto& ip = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
        const std::uint32_t host = ntohl(ip.s_addr);
        return host != 0 && (host >> 16) != 0xA9FE;  // not 0.0.0.0, not 169.254/16
    }
    if (address->sa_family == AF_INET6) {
        const auto& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_UNSPECIFIED(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip) &&
               !IN6_IS_ADDR_LOOPBACK(&ip);
    }
    return false;
}

}  // namespace

NetworkReachability reachability_of(const ifaddrs* interfaces) {
    constexpr unsigned required = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if ((i->ifa_flags & required) != required || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        if (is_routable(i->ifa_addr))
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

NetworkReachability probe_network_interfaces() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return NetworkReachability::NotReachable;
    const NetworkReachability answer = reachability_of(interfaces);
    freeifaddrs(interfaces);
    return answer;
}

Reachability::Reachability(Probe probe, std::chrono::steady_clock::duration cache_for)
    : probe_(std::move(probe)), cache_for_(cache_for) {}

NetworkReachability Reachability::current() {
    if (forced_)
        return *forced_;
    const auto now = std::chrono::steady_clock::now();
    // The first call has nothing cached and always probes. The age counts from before the probe,
    // so a slow probe uses up part of its own cache time.
    if (!cached_ || now - probed_at_ >= cache_for_) {
        cached_ = probe_();
        probed_at_ = now;
    }
    return *cached_;
}

}  // namespace engine
