#pragma once

#include <string>
#include <vector>

#include "platform/services/Network.h"
#include "platform/services/SocketPing.h"

namespace engine {

// The network of the machine the app runs on. Reachability comes from the system's
// network interfaces: one that is up and running, is not the loopback, and has an address
// counts as a local area network. A desktop has no mobile data, so that kind never shows.
class SystemNetwork : public NetworkService {
  public:
    struct Interface {
        std::string name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool hasAddress = false;  // an IPv4 or IPv6 address
    };

    NetworkReachability internetReachability() const override;
    std::unique_ptr<Ping> StartPing(const std::string& address) override;

    // The rule on a list of interfaces.
    static NetworkReachability ReachabilityOf(const std::vector<Interface>& interfaces);
    // The system's interfaces (getifaddrs), one entry per interface.
    static std::vector<Interface> Interfaces();

    SocketPing::Options pingOptions;
};

}  // namespace engine
