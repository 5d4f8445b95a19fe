#pragma once

#include <memory>
#include <string>

namespace engine {

// How the device reaches a network at all.
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
const char* ReachabilityName(NetworkReachability r);

// One ping in flight. It completes in the background; the main thread only polls it, so a
// frame never waits for the network. Destroying it stops it.
class Ping {
  public:
    virtual ~Ping() = default;
    virtual bool isDone() const = 0;
    // The response time in whole milliseconds once done; negative when the ping failed
    // (no answer in time, refused, unreachable), and -1 while it is not done.
    virtual int time() const = 0;
};

// The device's network as the app sees it: reachability and pings.
class NetworkService {
  public:
    virtual ~NetworkService() = default;
    virtual NetworkReachability internetReachability() const = 0;
    // Starts a ping to a numeric address ("8.8.8.8", "::1"). Host names are not looked up,
    // as a lookup could block; a name gives a ping that fails at once.
    virtual std::unique_ptr<Ping> StartPing(const std::string& address) = 0;
};

}  // namespace engine
