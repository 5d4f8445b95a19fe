/*
 * Keeps a shared online flag up to date by asking the platform for reachability and then judging a
 * ping. Awake starts the first ping; the first Update looks at it once and launches the coroutine,
 * which from then on starts and judges pings in turn. Each verdict goes through one of two small
 * methods that log it and set the flag.
 */
#include "ads/InternetChecker.h"

#include "platform/Platform.h"
#include "platform/ads/AdRetry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/services/Network.h"

bool InternetChecker::IsConnected = false;

namespace {
// The loop's rhythm: a ping is judged this long after it starts, then the loop rests.
constexpr float kJudgeAfterSeconds = 15;
constexpr float kPauseSeconds = 20;
}  // namespace

// The other members take their defaults, so a copy starts its own loop even when the source's is
// already running.
InternetChecker::InternetChecker(const InternetChecker& other)
    : ComponentOf(other), pingAddress(other.pingAddress), network(other.network) {}

InternetChecker::InternetChecker() = default;
InternetChecker::~InternetChecker() = default;

engine::NetworkService* InternetChecker::Network() const {
    return network ? network : engine::Platform::Get().network;
}

void InternetChecker::Awake() {
    InitCheck();
}

void InternetChecker::Update() {
    if (!checkInUpdate) return;
    PingCheck();
    checkInUpdate = false;
    StartCoroutine(CheckLoop());
}

engine::Task InternetChecker::CheckLoop() {
    while (check) {
        InitCheck();
        co_await engine::Seconds(kJudgeAfterSeconds);
        PingCheck();
        co_await engine::Seconds(kPauseSeconds);
    }
    co_await engine::NextFrame();
}

void InternetChecker::InitCheck() {
    engine::NetworkService* service = Network();
    const engine::NetworkReachability reach =
        service ? service->internetReachability() : engine::NetworkReachability::NotReachable;
    const bool local =
        reach == engine::NetworkReachability::ReachableViaLocalAreaNetwork ||
        (allowCarrierDataNetwork && reach == engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    // A null service counts as not reachable, so this return also keeps StartPing from being
    // called on it.
    if (!local) {
        InternetIsNotAvailable();
        return;
    }
    // A ping still in flight is dropped for the new one.
    ping = service->StartPing(pingAddress);
    pingStartTime = engine::Time::time();
}

void InternetChecker::PingCheck() {
    if (!ping) return;
    // Tested before the age, so a ping that took 5 seconds but has finished is judged by its
    // result and not by waitingTime.
    if (ping->isDone()) {
        lastPingTime = ping->time();
        if (lastPingTime < 0)
            InternetIsNotAvailable();
        else
            InternetAvailable();
        ping.reset();
        return;
    }
    if (engine::Time::time() - pingStartTime < waitingTime) return;
    lastPingTime = -1;
    InternetIsNotAvailable();
    ping.reset();
}

void InternetChecker::InternetAvailable() {
    engine::Debug::Log("InternetAvailable");
    // Ad loads that failed meanwhile are tried again at once rather than at the end of their wait.
    if (!IsConnected) engine::AdRetry::NetworkReturned();
    // Set after the test above, which needs the old value to notice the network's return.
    IsConnected = true;
}

void InternetChecker::InternetIsNotAvailable() {
    engine::Debug::Log("InternetIsNotAvailable");
    IsConnected = false;
}
