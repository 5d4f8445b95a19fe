// The launch counter and the resume interstitial on the virtual clock, with the
// simulated ad network and a settings store on disk.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ads/PostSplashController.h"
#include "platform/Platform.h"
#include "platform/ads/AdConsent.h"
#include "platform/ads/AdRetry.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/services/Settings.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

namespace {

using engine::AdKind;

constexpr float kFrame = 1 / 60.0f;

class PostSplashControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::BeginTest();
        settings = std::make_unique<engine::Settings>(engine::Settings::PathIn(dir.path()));
        engine::Platform::Get().settings = settings.get();
        units.ANDROIDinterstitialId = "unit-resume";
        engine::Platform::Get().adUnits = &units;
    }
    void TearDown() override {
        Quit();
        testsupport::EndTest();
    }

    void Quit() {
        if (!app) return;
        app->Clear();
        network.reset();
        app.reset();
    }
    // One run of the app: a fresh screen and clock, the same settings store.
    void Launch(const std::string& region = "US") {
        Quit();
        app = std::make_unique<engine::Engine>();
        app->application().platform = engine::RuntimePlatform::Android;
        app->application().region = region;
        network = std::make_unique<engine::SimulatedAdNetwork>(*app);
        network->SetFill(AdKind::Interstitial, fills);
        engine::Platform::Get().ads = network.get();
        auto* root = app->CreateRoot("screen");
        root->AddComponent<engine::Canvas>();
        loading = root->CreateChild("LoadingScreen");
        loading->SetActive(false);
        controller = root->CreateChild("PostSplashController")->AddComponent<PostSplashController>();
        controller->LoadingScreen = loading;
        app->Frame(kFrame);
    }
    // Runs until `seconds` of this run's app time.
    void RunTo(double seconds) {
        while (app->time().time < seconds - 1e-6) app->Frame(kFrame);
    }
    void Background(double seconds) {
        app->Pause();
        RunTo(app->time().time + seconds);
        app->Resume();
    }
    void Close() {
        const auto rect = engine::SceneDump::VisibleRect(
            *app, *engine::SceneDump::FindVisibleObjects(*app, "adClose").at(0));
        app->input().QueuePointer({engine::PointerEvent::Type::Down, rect->center()});
        app->input().QueuePointer({engine::PointerEvent::Type::Up, rect->center()});
        app->Frame(kFrame);
    }
    bool Shown(const std::string& name) const {
        return !engine::SceneDump::FindVisibleObjects(*app, name).empty();
    }

    testsupport::TempDir dir{"post-splash"};
    std::unique_ptr<engine::Settings> settings;
    engine::AdUnitIds units;
    std::unique_ptr<engine::Engine> app;
    std::unique_ptr<engine::SimulatedAdNetwork> network;
    bool fills = true;
    engine::GameObject* loading = nullptr;
    PostSplashController* controller = nullptr;
};

// Each start counts, on disk at once. Odd launches never ask for an interstitial; an
// even one asks one second after the start, and its first return from the background
// after 40 seconds shows the loading screen for a second and then the ad, once.
TEST_F(PostSplashControllerTest, EverySecondLaunchShowsOneAdAtTheFirstLateReturn) {
    struct Return {
        double at;  // app time when the app goes to the background for 2 s
        bool ad;    // an interstitial follows it
    };
    struct Case {
        int launch;
        std::vector<Return> returns;
    };
    const std::vector<Case> cases = {
        {1, {{10, false}, {50, false}}},
        {2, {{10, false}, {30, false}, {50, true}, {70, false}}},
        {3, {{50, false}}},
        {4, {{45, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("launch " + std::to_string(c.launch));
        Launch();
        EXPECT_EQ(controller->launchNumber, c.launch);
        EXPECT_EQ(engine::Settings(engine::Settings::PathIn(dir.path())).GetInt("launchNumber", 0), c.launch)
            << "stored on disk";
        const bool even = c.launch % 2 == 0;
        RunTo(0.9);
        EXPECT_EQ(network->requestCount(AdKind::Interstitial), 0) << "not before Init";
        RunTo(1.1);
        EXPECT_EQ(network->requestCount(AdKind::Interstitial), even ? 1 : 0);
        EXPECT_EQ(controller->ads, even);
        if (even) {
            EXPECT_EQ(network->lastRequest(AdKind::Interstitial)->adUnitId, "unit-resume");
        }

        for (const Return& r : c.returns) {
            SCOPED_TRACE("return at " + std::to_string(r.at));
            RunTo(r.at - 2);
            Background(2);
            EXPECT_EQ(loading->activeSelf(), r.ad);
            RunTo(r.at + 0.95);
            EXPECT_FALSE(Shown("adInterstitial"));
            RunTo(r.at + 1.1);
            EXPECT_FALSE(loading->activeSelf());
            EXPECT_EQ(Shown("adInterstitial"), r.ad);
            if (Shown("adInterstitial")) Close();
        }
        EXPECT_FALSE(controller->ads);
    }
}

// Two returns within the loading second still make one ad; an interstitial that did not
// load shows nothing, and the loading screen goes all the same.
TEST_F(PostSplashControllerTest, AtMostOneAdAndNeverAStuckLoadingScreen) {
    settings->SetInt("launchNumber", 1);
    Launch();
    RunTo(42);
    Background(0.2);
    RunTo(42.6);
    Background(0.2);
    RunTo(43.3);
    ASSERT_TRUE(Shown("adInterstitial"));
    EXPECT_FALSE(loading->activeSelf());
    // Closed at once: the next ad has loaded by the time the second return's second is up.
    Close();
    RunTo(45);
    EXPECT_FALSE(Shown("adInterstitial"));
    EXPECT_EQ(network->Describe()["interstitials"][0]["loaded"], true);

    settings->SetInt("launchNumber", 3);
    fills = false;
    Launch();
    RunTo(45);
    Background(1);
    EXPECT_TRUE(loading->activeSelf());
    RunTo(47.1);
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_FALSE(Shown("adInterstitial"));
}

// Where the consent question waits for its answer (a first start left without one), an
// even launch asks for its interstitial only once the question is answered; a changed
// answer throws the loaded one away and asks again.
TEST_F(PostSplashControllerTest, NoRequestBeforeTheConsentAnswerAndAgainAfterAChange) {
    settings->SetInt("launchNumber", 1);
    Launch("DE");
    RunTo(5);
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 0);
    EXPECT_TRUE(controller->ads);
    settings->SetInt(engine::kNpaKey, engine::kNpaRefused);
    engine::ConsentChanged();
    app->Frame(kFrame);
    ASSERT_EQ(network->requestCount(AdKind::Interstitial), 1);
    EXPECT_EQ(network->lastRequest(AdKind::Interstitial)->request.Extra("npa"), "1");
    RunTo(10);
    ASSERT_TRUE(controller->interstitial->IsLoaded());

    settings->SetInt(engine::kNpaKey, engine::kNpaPersonalised);
    engine::ConsentChanged();
    app->Frame(kFrame);
    ASSERT_EQ(network->requestCount(AdKind::Interstitial), 2);
    EXPECT_FALSE(network->lastRequest(AdKind::Interstitial)->request.HasExtra("npa"));
    EXPECT_FALSE(controller->interstitial->IsLoaded());
    EXPECT_EQ(network->Describe()["interstitials"].size(), 1u) << "the old one is gone";
    RunTo(41);
    Background(1);
    RunTo(43.1);
    EXPECT_TRUE(Shown("adInterstitial"));
}

// A failed load of an interstitial that may still be shown is tried again after a growing
// wait, at once when the network is back, so that the late return still finds one.
TEST_F(PostSplashControllerTest, AFailedLoadIsTriedAgainWhileItMayBeShown) {
    settings->SetInt("launchNumber", 1);
    fills = false;
    Launch();
    RunTo(2);
    ASSERT_EQ(network->requestCount(AdKind::Interstitial), 1);
    RunTo(16.4);
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 1);
    RunTo(16.6);
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 2);
    RunTo(17.2);  // no fill again: the next wait is 30 s
    network->SetFill(AdKind::Interstitial, true);
    engine::AdRetry::NetworkReturned();
    RunTo(17.3);
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 3);
    RunTo(41);
    Background(1);
    RunTo(43.1);
    EXPECT_TRUE(Shown("adInterstitial"));
}

// A stored counter near the top of its range: it counts up to the top and stays
// there (one more would overflow), and a launch at the top asks for no ad, as an
// odd launch never does.
TEST_F(PostSplashControllerTest, TheLaunchCounterStopsAtTheTopOfItsRange) {
    constexpr int kTop = std::numeric_limits<int>::max();
    settings->SetInt("launchNumber", kTop - 1);
    for (int launch = 0; launch < 2; ++launch) {
        Launch();
        EXPECT_EQ(controller->launchNumber, kTop);
        EXPECT_EQ(engine::Settings(engine::Settings::PathIn(dir.path())).GetInt("launchNumber", 0), kTop);
        RunTo(1.1);
        EXPECT_EQ(network->requestCount(AdKind::Interstitial), 0);
    }
}

}  // namespace
