/*
 * Judges reachability from a fresh list of the system's interfaces on each call, keeping no result
 * between calls. Pings are separate SocketPing objects, each built with the pingOptions in force
 * when it starts.
 */
#include "platform/services/SystemNetwork.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>

namespace engine {

const char* ReachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable:
            return "not reachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "mobile data";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "local area network";
    }
    // Reached only by a value outside the enumerators.
    return "not reachable";
}

// The first interface that meets all four conditions decides; an empty list gives NotReachable. It
// does not test whether any outside address answers.
NetworkReachability SystemNetwork::ReachabilityOf(const std::vector<Interface>& interfaces) {
    for (const Interface& i : interfaces)
        if (i.up && i.running && !i.loopback && i.hasAddress)
            return NetworkReachability::ReachableViaLocalAreaNetwork;
    return NetworkReachability::NotReachable;
}

std::vector<SystemNetwork::Interface> SystemNetwork::Interfaces() {
    std::vector<Interface> out;
    ifaddrs* list = nullptr;
    // A failed query gives an empty list, which ReachabilityOf() turns into NotReachable.
    if (::getifaddrs(&list) != 0) return out;
    // getifaddrs lists an interface once per address (and once for its link layer).
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        auto it =
            std::find_if(out.begin(), out.end(), [&](const Interface& i) { return i.name == a->ifa_name; });
        if (it == out.end()) {
            out.push_back({a->ifa_name});
            // push_back may move the elements, so the iterator is taken anew.
            it = out.end() - 1;
        }
        // Merges the entries of one name: eth0 listed for its link layer, IPv4 and IPv6 becomes
        // one Interface with hasAddress set.
        it->up = it->up || (a->ifa_flags & IFF_UP);
        it->running = it->running || (a->ifa_flags & IFF_RUNNING);
        it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
        // ifa_addr can be null, so it is tested before its family is read.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            it->hasAddress = true;
    }
    ::freeifaddrs(list);
    return out;
}

NetworkReachability SystemNetwork::internetReachability() const {
    return ReachabilityOf(Interfaces());
}

std::unique_ptr<Ping> SystemNetwork::StartPing(const std::string& address) {
    return std::make_unique<SocketPing>(address, pingOptions);
}

}  // namespace engine
