#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/InternetChecker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/SocketPing.h"
#include "platform/services/SystemNetwork.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.0f;

// A ping whose answer the test gives.
struct PingState {
    bool done = false;
    int ms = -1;
    bool destroyed = false;
};
class ScriptedPing : public Ping {
  public:
    explicit ScriptedPing(std::shared_ptr<PingState> s) : state(std::move(s)) {}
    ~ScriptedPing() override { state->destroyed = true; }
    bool isDone() const override { return state->done; }
    int time() const override { return state->done ? state->ms : -1; }
    std::shared_ptr<PingState> state;
};

class ScriptedNetwork : public NetworkService {
  public:
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::shared_ptr<PingState>> pings;
    std::vector<double> startTimes;
    std::vector<std::string> addresses;
    Engine* engine = nullptr;

    NetworkReachability internetReachability() const override { return reachability; }
    std::unique_ptr<Ping> StartPing(const std::string& address) override {
        pings.push_back(std::make_shared<PingState>());
        startTimes.push_back(engine->time().time);
        addresses.push_back(address);
        return std::make_unique<ScriptedPing>(pings.back());
    }
};

// The machine's own pings, over TCP to a port of 127.0.0.1, on a network that counts as a
// local area network whatever interfaces the test machine has.
class LoopbackNetwork : public SystemNetwork {
  public:
    explicit LoopbackNetwork(int port) {
        pingOptions.method = SocketPing::Method::Tcp;
        pingOptions.tcpPort = port;
    }
    NetworkReachability internetReachability() const override {
        return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
};

// A socket bound to a free port of 127.0.0.1, listening with the given backlog or not at all.
class LocalPort {
  public:
    explicit LocalPort(std::optional<int> backlog) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        if (backlog)
            ::listen(fd_, *backlog);
        else
            Close();  // the port is free again, and nothing answers on it
    }
    ~LocalPort() { Close(); }
    int port() const { return port_; }

  private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    int port_ = 0;
};

class InternetCheckerTest : public ::testing::Test {
  protected:
    InternetCheckerTest() {
        Debug::SetEcho(false);
        Debug::ClearLines();
        InternetChecker::IsConnected = false;
        scripted.engine = &engine;
    }
    ~InternetCheckerTest() override {
        engine.Clear();
        InternetChecker::IsConnected = false;
        Debug::SetEcho(true);
    }
    InternetChecker* AddChecker(NetworkService* network,
                                const std::string& address = InternetChecker::kDefaultPingAddress) {
        GameObject* o = engine.CreateRoot("internetChecker");
        // Created inactive, so that the settings are in place before the component's creation.
        o->SetActive(false);
        auto* checker = o->AddComponent<InternetChecker>();
        checker->network = network;
        checker->pingAddress = address;
        o->SetActive(true);
        return checker;
    }
    void RunUntil(double time) {
        while (engine.time().time < time - 1e-9) engine.Frame(kFrame);
    }
    std::vector<std::string> Verdicts() const {
        std::vector<std::string> out;
        for (const LogLine& l : Debug::Lines())
            if (l.text == "InternetAvailable" || l.text == "InternetIsNotAvailable") out.push_back(l.text);
        return out;
    }

    Engine engine;
    ScriptedNetwork scripted;
};

// One check every 35 seconds: a ping started, judged 15 seconds later, then a pause of 20.
// The ping of the creation is replaced by the loop's first one before it can be judged.
TEST_F(InternetCheckerTest, LoopTimings) {
    InternetChecker* checker = AddChecker(&scripted);
    RunUntil(71);
    ASSERT_EQ(scripted.startTimes.size(), 4u);
    EXPECT_DOUBLE_EQ(scripted.startTimes[0], 0);  // at creation
    EXPECT_NEAR(scripted.startTimes[1], kFrame, 1e-6);
    EXPECT_NEAR(scripted.startTimes[2], kFrame + 35, 1e-3);
    EXPECT_NEAR(scripted.startTimes[3], kFrame + 70, 1e-3);
    EXPECT_TRUE(scripted.pings[0]->destroyed) << "a replaced ping is stopped";
    EXPECT_EQ(scripted.addresses[0], InternetChecker::kDefaultPingAddress);
    // Unanswered pings, judged at 15 and 50 seconds.
    EXPECT_EQ(Verdicts(), (std::vector<std::string>{"InternetIsNotAvailable", "InternetIsNotAvailable"}));
    EXPECT_FALSE(InternetChecker::IsConnected);
    EXPECT_NE(checker->ping, nullptr);  // the third is in flight
}

// A ping is judged when the loop comes to it: an answer that arrived late, even after 10
// seconds, counts; a failed or missing answer does not.
TEST_F(InternetCheckerTest, PingAnsweredLateIsJudgedByTheLoop) {
    struct Case {
        const char* what;
        std::optional<int> answer;  // given at 10 seconds
        const char* verdict;
    };
    const std::vector<Case> cases = {{"answered after 10 s", 42, "InternetAvailable"},
                                     {"failed after 10 s", -1, "InternetIsNotAvailable"},
                                     {"never answered", std::nullopt, "InternetIsNotAvailable"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.Clear();
        Debug::ClearLines();
        scripted.pings.clear();
        scripted.startTimes.clear();
        const double start = engine.time().time;
        InternetChecker* checker = AddChecker(&scripted);
        RunUntil(start + 10);
        ASSERT_EQ(scripted.pings.size(), 2u);
        if (c.answer) {
            scripted.pings[1]->done = true;
            scripted.pings[1]->ms = *c.answer;
        }
        RunUntil(start + 14.9);
        EXPECT_TRUE(Verdicts().empty()) << "nothing is said before the loop judges";
        RunUntil(start + 15.1);
        EXPECT_EQ(Verdicts(), (std::vector<std::string>{c.verdict}));
        EXPECT_EQ(InternetChecker::IsConnected, c.answer && *c.answer >= 0);
        EXPECT_EQ(checker->lastPingTime, c.answer ? *c.answer : -1);
        EXPECT_EQ(checker->ping, nullptr);
    }
}

// Without a local area network nothing is pinged and every check says not available;
// mobile data does not count.
TEST_F(InternetCheckerTest, NoLocalAreaNetworkMeansNotAvailableWithoutAPing) {
    for (NetworkReachability r :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork}) {
        SCOPED_TRACE(ReachabilityName(r));
        engine.Clear();
        Debug::ClearLines();
        InternetChecker::IsConnected = true;
        scripted.reachability = r;
        const double start = engine.time().time;
        AddChecker(&scripted);
        EXPECT_EQ(Verdicts(), (std::vector<std::string>{"InternetIsNotAvailable"})) << "at creation, at once";
        EXPECT_FALSE(InternetChecker::IsConnected);
        RunUntil(start + 36);
        EXPECT_EQ(Verdicts().size(), 3u);  // creation, the loop's start, 35 s later
        EXPECT_TRUE(scripted.pings.empty());
    }
}

// Real pings over TCP to 127.0.0.1: a listening port answers, a closed one refuses.
TEST_F(InternetCheckerTest, RealPingToListeningAndClosedPorts) {
    for (bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "listening port" : "closed port");
        LocalPort port(listening ? std::optional<int>(8) : std::nullopt);
        LoopbackNetwork network(port.port());
        engine.Clear();
        Debug::ClearLines();
        const double start = engine.time().time;
        InternetChecker* checker = AddChecker(&network, "127.0.0.1");
        engine.Frame(kFrame);  // the loop starts its first ping
        ASSERT_NE(checker->ping, nullptr);
        // The answer comes on the ping's own thread; frames go on without it meanwhile.
        for (int i = 0; i < 10000 && !checker->ping->isDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(checker->ping->isDone());
        RunUntil(start + 15.1);
        EXPECT_EQ(Verdicts().back(), listening ? "InternetAvailable" : "InternetIsNotAvailable");
        EXPECT_EQ(InternetChecker::IsConnected, listening);
        EXPECT_EQ(checker->lastPingTime >= 0, listening);
    }
}

// The ping itself: the address must be numeric (no lookup ever blocks), and an unanswered
// ping ends as soon as it is dropped.
TEST(SocketPing, NumericAddressesAndUnansweredPings) {
    SocketPing named("localhost", {SocketPing::Method::Tcp, 1, 5});
    for (int i = 0; i < 10000 && !named.isDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(named.isDone());
    EXPECT_LT(named.time(), 0);
    EXPECT_NE(named.error().find("not a numeric address"), std::string::npos) << named.error();

    // A listener whose queue is full drops new handshakes, so the connection waits unanswered.
    LocalPort full(0);
    int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(full.port()));
    ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        // A timeout far beyond the test's: only the wake-up can end this ping in time.
        SocketPing waiting("127.0.0.1", {SocketPing::Method::Tcp, full.port(), 3600});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(waiting.isDone());
        EXPECT_EQ(waiting.time(), -1);
    }
    ::close(filler);
}

// Reachability from the interface list: an interface that is up and running, other than
// the loopback, with an address, is a local area network.
TEST(SystemNetwork, ReachabilityFromInterfaces) {
    using I = SystemNetwork::Interface;
    const auto lan = NetworkReachability::ReachableViaLocalAreaNetwork;
    const auto none = NetworkReachability::NotReachable;
    const std::vector<std::pair<std::vector<I>, NetworkReachability>> cases = {
        {{}, none},
        {{{"lo", true, true, true, true}}, none},
        {{{"lo", true, true, true, true}, {"eth0", true, true, false, true}}, lan},
        {{{"eth0", false, false, false, true}}, none},   // down
        {{{"virbr0", true, false, false, true}}, none},  // up without a link
        {{{"wlan0", true, true, false, false}}, none},   // no address yet
    };
    for (const auto& [interfaces, expected] : cases)
        EXPECT_EQ(SystemNetwork::ReachabilityOf(interfaces), expected) << interfaces.size();
    // The machine's own list has at least the loopback, which is never a network.
    const auto own = SystemNetwork::Interfaces();
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](const I& i) { return i.loopback; }));
}

}  // namespace
