// The features' shared place at the app's one rewarded video, on the simulated network:
// no request before the consent answer, a ready video thrown away when the answer
// changes, failed loads tried again after growing waits or when the network is back, and
// the events of a shown video only for the feature that showed it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/ads/AdConsent.h"
#include "platform/ads/AdRetry.h"
#include "platform/ads/RewardedVideoClient.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/Settings.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.0f;
constexpr const char* kUnit = "test-android-rewarded";

// A feature that writes down what reaches it.
struct Feature : RewardedVideoListener {
    explicit Feature(std::string n) : name(std::move(n)) {}
    void HandleRewardBasedVideoLoaded() override { heard.push_back("loaded"); }
    void HandleRewardBasedVideoFailedToLoad() override { heard.push_back("failed"); }
    void HandleRewardBasedVideoOpened() override { heard.push_back("opened"); }
    void HandleRewardBasedVideoRewarded() override { heard.push_back("rewarded"); }
    void HandleRewardBasedVideoLeftApplication() override { heard.push_back("left"); }
    void HandleRewardBasedVideoClosed() override { heard.push_back("closed"); }
    std::string name;
    std::vector<std::string> heard;
};

class RewardedVideoClientTest : public ::testing::Test {
  protected:
    RewardedVideoClientTest() : settings(Settings::PathIn(dir.path())) {
        testsupport::BeginTest();
        engine.application().platform = RuntimePlatform::Android;
        engine.application().region = "US";
        network = std::make_unique<SimulatedAdNetwork>(engine);
        Platform::Get().settings = &settings;
    }
    ~RewardedVideoClientTest() override {
        unlock.reset();
        slots.reset();
        engine.Clear();
        network.reset();
        testsupport::EndTest();
    }

    void Join() {
        unlock = std::make_unique<RewardedVideoClient>(network->RewardBasedVideo(), engine, unlockFeature);
        slots = std::make_unique<RewardedVideoClient>(network->RewardBasedVideo(), engine, slotsFeature);
    }
    void Run(double seconds) {
        const double end = engine.time().time + seconds;
        while (engine.time().time < end - 1e-9) engine.Frame(kFrame);
    }
    int Requests() const { return network->requestCount(AdKind::Rewarded); }
    bool LastRequestNonPersonalised() const {
        return network->lastRequest(AdKind::Rewarded)->request.Extra("npa") == "1";
    }

    testsupport::TempDir dir{"rewarded"};
    Settings settings;
    Engine engine;
    std::unique_ptr<SimulatedAdNetwork> network;
    Feature unlockFeature{"unlock"};
    Feature slotsFeature{"slots"};
    std::unique_ptr<RewardedVideoClient> unlock;
    std::unique_ptr<RewardedVideoClient> slots;
};

TEST_F(RewardedVideoClientTest, NothingIsAskedForBeforeTheConsentAnswerAndEveryRequestCarriesIt) {
    struct Case {
        const char* region;
        int stored;  // -2: nothing stored
        bool waits;
        bool nonPersonalised;  // once asked, with the answer given below when it waited
    };
    const Case cases[] = {
        {"US", -2, false, false}, {"DE", -2, true, true}, {"DE", 0, false, false},
        {"DE", 1, false, true},   {"", -2, true, true},  // an empty region counts as listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.region) + " " + std::to_string(c.stored));
        unlock.reset();
        slots.reset();
        network = std::make_unique<SimulatedAdNetwork>(engine);
        engine.application().region = c.region;
        if (c.stored == -2)
            settings.DeleteKey(kNpaKey);
        else
            settings.SetInt(kNpaKey, c.stored);
        Join();
        unlock->Request(kUnit);
        slots->Request(kUnit);
        Run(2);
        if (c.waits) {
            EXPECT_EQ(Requests(), 0);
            EXPECT_FALSE(unlock->IsLoaded());
            // The consent panel's "No".
            settings.SetInt(kNpaKey, kNpaRefused);
            ConsentChanged();
            Run(1);
        }
        // Both features' wishes are one request.
        ASSERT_EQ(Requests(), 1);
        EXPECT_EQ(LastRequestNonPersonalised(), c.nonPersonalised);
        EXPECT_TRUE(unlock->IsLoaded());
        EXPECT_TRUE(slots->IsLoaded());
        // A ready video is not asked for again.
        unlock->Request(kUnit);
        EXPECT_EQ(Requests(), 1);
    }
}

TEST_F(RewardedVideoClientTest, AChangedAnswerThrowsTheReadyVideoAwayAndAsksAgain) {
    settings.SetInt(kNpaKey, kNpaPersonalised);
    Join();
    unlock->Request(kUnit);
    Run(1);
    ASSERT_TRUE(unlock->IsLoaded());
    ASSERT_FALSE(LastRequestNonPersonalised());

    // Privacy settings, answered "No" this time.
    settings.SetInt(kNpaKey, kNpaRefused);
    ConsentChanged();
    engine.Frame(kFrame);
    EXPECT_EQ(Requests(), 2);
    EXPECT_TRUE(LastRequestNonPersonalised());
    EXPECT_FALSE(unlock->IsLoaded()) << "the personalised video may not be shown";
    EXPECT_FALSE(slots->Show());
    EXPECT_EQ(slotsFeature.heard.back(), "failed") << "the offers go until the new video is in";
    Run(1);
    EXPECT_TRUE(slots->IsLoaded());
    EXPECT_EQ(slotsFeature.heard.back(), "loaded");
    EXPECT_EQ(Requests(), 2);
}

TEST_F(RewardedVideoClientTest, AFailedLoadIsTriedAgainAfterGrowingWaitsOrWhenTheNetworkIsBack) {
    EXPECT_EQ(AdRetry::WaitAfter(1), 15);
    EXPECT_EQ(AdRetry::WaitAfter(2), 30);
    EXPECT_EQ(AdRetry::WaitAfter(5), 240);
    EXPECT_EQ(AdRetry::WaitAfter(6), 300);
    EXPECT_EQ(AdRetry::WaitAfter(60), 300);

    network->SetFill(AdKind::Rewarded, false);
    Join();
    // Frames until the answer of the load on its way has come: no fill.
    const auto untilFailed = [&] {
        const int failures = slots->failuresInARow();
        for (int i = 0; i < 600 && slots->failuresInARow() == failures; ++i) engine.Frame(kFrame);
    };
    slots->Request(kUnit);
    untilFailed();
    ASSERT_EQ(Requests(), 1);
    // The other feature starts meanwhile: its wish waits for the retry too.
    unlock->Request(kUnit);
    EXPECT_EQ(Requests(), 1);
    // Each wait in turn from the failure, and not a request before it is over.
    for (double wait : {15.0, 30.0, 60.0}) {
        SCOPED_TRACE(wait);
        const int before = Requests();
        Run(wait - 0.05);
        EXPECT_EQ(Requests(), before);
        Run(0.1);
        EXPECT_EQ(Requests(), before + 1);
        untilFailed();
    }
    EXPECT_EQ(slots->failuresInARow(), 4);

    // The connectivity watcher sees the network come back: the next try goes at once.
    network->SetFill(AdKind::Rewarded, true);
    const int before = Requests();
    AdRetry::NetworkReturned();
    engine.Frame(kFrame);
    EXPECT_EQ(Requests(), before + 1);
    Run(1);
    EXPECT_TRUE(slots->IsLoaded());
    EXPECT_EQ(slotsFeature.heard.back(), "loaded") << "the offer comes back";
    EXPECT_EQ(unlockFeature.heard.back(), "loaded");
    EXPECT_EQ(slots->failuresInARow(), 0);
    Run(600);
    EXPECT_EQ(Requests(), before + 1) << "a loaded video is not asked for again";
}

TEST_F(RewardedVideoClientTest, AnEarlyCloseReachesTheShowerAndARewardEveryFeatureAfterIt) {
    Join();
    slots->Request(kUnit);
    Run(1);
    ASSERT_TRUE(slots->Show());
    Run(SimulatedAdNetwork::kRewardSeconds + 0.5);
    network->RewardBasedVideo().onAdClosed.Invoke();
    EXPECT_EQ(slotsFeature.heard, (std::vector<std::string>{"loaded", "opened", "rewarded", "closed"}));
    // The other feature learns that the ready video is used up, and of the
    // reward only once the feature that showed it is done with it.
    EXPECT_EQ(unlockFeature.heard, (std::vector<std::string>{"loaded", "opened", "rewarded"}));

    // A feature that goes while its video shows hears nothing more, nor does the other.
    unlock->Request(kUnit);
    Run(1);
    ASSERT_TRUE(unlock->Show());
    Run(0.1);
    unlock.reset();
    unlockFeature.heard.clear();
    slotsFeature.heard.clear();
    network->RewardBasedVideo().onAdClosed.Invoke();
    EXPECT_TRUE(unlockFeature.heard.empty());
    EXPECT_TRUE(slotsFeature.heard.empty());
    EXPECT_EQ(slots->sharedBy(), 1u);
}

TEST_F(RewardedVideoClientTest, AVideoClosedEarlyIsOnlyTheShowersBusiness) {
    Join();
    slots->Request(kUnit);
    Run(1);
    ASSERT_TRUE(slots->Show());
    Run(1);
    network->RewardBasedVideo().onAdClosed.Invoke();
    EXPECT_EQ(slotsFeature.heard, (std::vector<std::string>{"loaded", "opened", "closed"}));
    EXPECT_EQ(unlockFeature.heard, (std::vector<std::string>{"loaded", "opened"}));
}

}  // namespace
