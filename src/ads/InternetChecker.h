#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace engine {
class NetworkService;
class Ping;
}  // namespace engine

// Watches connectivity: a ping to a fixed address every 35 seconds (started, judged 15
// seconds later, then a 20-second pause), published in the class-level IsConnected and in
// the log lines "InternetAvailable" and "InternetIsNotAvailable". When a check finds the
// network back after a failed one (or the first time), the ad loads waiting to be tried
// again are tried at once. The ping completes in the background and is only polled here,
// so no frame ever waits for the network.
class InternetChecker : public engine::ComponentOf<InternetChecker> {
  public:
    static constexpr const char* kDefaultPingAddress = "8.8.8.8";

    InternetChecker();
    // A copy starts with no ping of its own.
    InternetChecker(const InternetChecker& other);
    ~InternetChecker() override;

    // A connection over mobile data does not count.
    static constexpr bool allowCarrierDataNetwork = false;
    // The address pinged (a setting): a numeric address, as host names are not looked up.
    std::string pingAddress = kDefaultPingAddress;
    // A ping still unfinished this long after its start counts as failed when it is judged.
    static constexpr float waitingTime = 2.0f;
    // The result of the last check; false until a check succeeds.
    static bool IsConnected;
    // The ping in flight, and when it started (game time).
    std::unique_ptr<engine::Ping> ping;
    float pingStartTime = 0;
    // The loop runs while this is set; nothing clears it.
    bool check = true;
    // The first frame still has to start the loop.
    bool checkInUpdate = true;

    // Where reachability and pings come from; null uses the platform's.
    engine::NetworkService* network = nullptr;
    // The response time of the last judged ping in milliseconds; negative when it failed.
    int lastPingTime = -1;

  protected:
    void Awake() override;
    void Update() override;

  private:
    void InitCheck();
    void PingCheck();
    void InternetAvailable();
    void InternetIsNotAvailable();
    engine::Task CheckLoop();
    engine::NetworkService* Network() const;
};
