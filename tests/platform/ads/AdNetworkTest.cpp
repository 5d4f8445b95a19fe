#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdConsent.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/services/Settings.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.0f;

// Every event an ad object delivers, with the game time it arrived at.
struct EventLog {
    std::vector<std::string> names;
    std::vector<double> times;
    std::vector<AdSubscription> subscriptions;
    Engine* engine = nullptr;

    void Add(const std::string& name) {
        names.push_back(name);
        times.push_back(engine->time().time);
    }
    template <class Ad>
    void Watch(Ad& ad, Engine& e) {
        engine = &e;
        subscriptions.push_back(ad.onAdLoaded.Subscribe([this] { Add("loaded"); }));
        subscriptions.push_back(ad.onAdFailedToLoad.Subscribe(
            [this](const AdFailedToLoadEventArgs& a) { Add("failed: " + a.message); }));
        subscriptions.push_back(ad.onAdOpening.Subscribe([this] { Add("opening"); }));
        if constexpr (requires { ad.onAdRewarded; })
            subscriptions.push_back(ad.onAdRewarded.Subscribe([this](const Reward&) { Add("rewarded"); }));
        subscriptions.push_back(ad.onAdClosed.Subscribe([this] { Add("closed"); }));
        subscriptions.push_back(ad.onAdLeavingApplication.Subscribe([this] { Add("leaving"); }));
    }
};

class AdNetworkTest : public ::testing::Test {
  protected:
    AdNetworkTest() : settings(Settings::PathIn(dir.path())) {
        Debug::SetEcho(false);
        Debug::ClearLines();
        engine.screenWidth = 1080;
        engine.screenHeight = 1920;
        engine.dpi = 420;
        engine.application().platform = RuntimePlatform::Android;
        network = std::make_unique<SimulatedAdNetwork>(engine);
    }
    ~AdNetworkTest() override {
        engine.Clear();
        network.reset();
        Debug::SetEcho(true);
    }

    void Run(double seconds) {
        const double end = engine.time().time + seconds;
        while (engine.time().time < end - 1e-9) engine.Frame(kFrame);
    }
    std::optional<Rect> Shown(const std::string& name) const {
        auto found = SceneDump::FindVisibleObjects(engine, name);
        if (found.empty()) return std::nullopt;
        return SceneDump::VisibleRect(engine, *found.front());
    }
    // Presses and releases at the centre of the visible object, as a finger does.
    void Tap(const std::string& name) {
        auto rect = Shown(name);
        ASSERT_TRUE(rect) << name << " is not on screen";
        engine.input().QueuePointer({PointerEvent::Type::Down, rect->center()});
        engine.input().QueuePointer({PointerEvent::Type::Up, rect->center()});
        engine.Frame(kFrame);
    }
    std::string StatusText() const {
        auto found = SceneDump::FindVisibleObjects(engine, "adStatus");
        return found.empty() ? "" : found.front()->GetComponent<Text>()->text;
    }
    const std::string& LastLogLine() const { return Debug::Lines().back().text; }

    testsupport::TempDir dir{"ads"};
    Settings settings;
    Engine engine;
    std::unique_ptr<SimulatedAdNetwork> network;
    AdUnitIds units;
};

// The consent answer travels with every request of every kind: "npa" = "1" exactly when
// the stored answer is 1, read afresh for each request.
TEST_F(AdNetworkTest, EveryRequestCarriesTheConsentExtraOnlyWhenRefused) {
    auto banner = network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::Bottom);
    auto interstitial = network->CreateInterstitial(units.ANDROIDinterstitialId);
    RewardBasedVideoAd& rewarded = network->RewardBasedVideo();
    struct Case {
        const char* what;
        std::optional<int> npa;
        bool nonPersonalised;
    };
    const std::vector<Case> cases = {{"never asked", std::nullopt, false},
                                     {"accepted", kNpaPersonalised, false},
                                     {"refused", kNpaRefused, true},
                                     {"not exactly 1", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.npa)
            settings.SetInt(kNpaKey, *c.npa);
        else
            settings.DeleteKey(kNpaKey);
        struct Kind {
            AdKind kind;
            std::string unit;
            std::function<void()> load;
        };
        const std::vector<Kind> kinds = {
            {AdKind::Banner, units.ANDROIDbannerId, [&] { banner->LoadAd(MakeAdRequest(settings)); }},
            {AdKind::Interstitial, units.ANDROIDinterstitialId,
             [&] { interstitial->LoadAd(MakeAdRequest(settings)); }},
            {AdKind::Rewarded, units.ANDROIDrewardId,
             [&] { rewarded.LoadAd(MakeAdRequest(settings), units.ANDROIDrewardId); }},
        };
        for (const Kind& k : kinds) {
            SCOPED_TRACE(AdKindName(k.kind));
            k.load();
            const auto& last = network->lastRequest(k.kind);
            ASSERT_TRUE(last);
            EXPECT_EQ(last->adUnitId, k.unit);
            EXPECT_EQ(last->request.HasExtra("npa"), c.nonPersonalised);
            EXPECT_EQ(last->request.extras().size(), c.nonPersonalised ? 1u : 0u);
            EXPECT_EQ(LastLogLine(), std::string("ad request ") + AdKindName(k.kind) + " unit=" + k.unit +
                                         (c.nonPersonalised ? " npa=1" : ""));
            const nlohmann::json dumped = SceneDump::Dump(engine)["ads"]["lastRequests"][AdKindName(k.kind)];
            EXPECT_EQ(dumped["adUnitId"], k.unit);
            EXPECT_EQ(dumped["extras"].contains("npa"), c.nonPersonalised);
        }
    }
    EXPECT_EQ(network->requestCount(AdKind::Rewarded), 4);

    // The builder itself: a repeated key keeps the last value, extras print in key order.
    AdRequest r = AdRequestBuilder()
                      .AddExtra("npa", "0")
                      .AddExtra("max_ad_content_rating", "G")
                      .AddExtra("npa", "1")
                      .Build();
    EXPECT_EQ(r.Describe(), "max_ad_content_rating=G npa=1");
}

// Loads answer after the latency on the game clock, never before, with the fill set for
// their kind; a banner that fills shows its creative, one that does not shows nothing.
TEST_F(AdNetworkTest, LoadsAnswerAfterTheLatencyWithTheFillOfTheirKind) {
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
        for (bool fills : {false, true}) {
            SCOPED_TRACE(std::string(AdKindName(kind)) + (fills ? " fills" : " does not fill"));
            network->SetFill(kind, fills);
            EventLog log;
            std::unique_ptr<BannerView> banner;
            std::unique_ptr<InterstitialAd> interstitial;
            std::function<bool()> isLoaded = [] { return false; };
            const double requested = engine.time().time;
            if (kind == AdKind::Banner) {
                banner = network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(),
                                                   AdPosition::Bottom);
                log.Watch(*banner, engine);
                banner->LoadAd(MakeAdRequest(settings));
            } else if (kind == AdKind::Interstitial) {
                interstitial = network->CreateInterstitial(units.ANDROIDinterstitialId);
                log.Watch(*interstitial, engine);
                interstitial->LoadAd(MakeAdRequest(settings));
                isLoaded = [&] { return interstitial->IsLoaded(); };
            } else {
                log.Watch(network->RewardBasedVideo(), engine);
                network->RewardBasedVideo().LoadAd(MakeAdRequest(settings), units.ANDROIDrewardId);
                isLoaded = [&] { return network->RewardBasedVideo().IsLoaded(); };
            }
            Run(0.45);
            EXPECT_TRUE(log.names.empty());
            EXPECT_FALSE(isLoaded());
            Run(0.1);
            ASSERT_EQ(log.names, (std::vector<std::string>{fills ? "loaded" : "failed: No fill"}));
            EXPECT_NEAR(log.times[0] - requested, SimulatedAdNetwork::kDefaultLatencySeconds, 2 * kFrame);
            if (kind != AdKind::Banner) {
                EXPECT_EQ(isLoaded(), fills);
            }
            EXPECT_EQ(Shown("adBanner").has_value(), kind == AdKind::Banner && fills);
        }
}

// The rewarded video counts down five seconds of game time, then grants the reward and
// waits to be closed; an ad is used up by showing it.
TEST_F(AdNetworkTest, RewardedVideoCountsDownThenRewards) {
    RewardBasedVideoAd& video = network->RewardBasedVideo();
    EventLog log;
    log.Watch(video, engine);
    video.LoadAd(MakeAdRequest(settings), units.ANDROIDrewardId);
    Run(0.6);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    EXPECT_FALSE(video.IsLoaded());
    EXPECT_EQ(log.names, (std::vector<std::string>{"loaded"})) << "opening comes in a later frame";
    const double shown = engine.time().time;
    engine.Frame(kFrame);
    EXPECT_EQ(log.names.back(), "opening");
    ASSERT_TRUE(Shown("adRewarded"));
    EXPECT_EQ(Shown("adRewarded")->width, 1080);
    EXPECT_TRUE(Shown("adClose") && Shown("adVisit"));
    EXPECT_EQ(StatusText(), "Reward in 5 s");

    Run(4.8 - (engine.time().time - shown));
    EXPECT_EQ(StatusText(), "Reward in 1 s");
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "rewarded"), 0);
    Run(0.3);
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "rewarded"), 1);
    EXPECT_NEAR(log.times.back() - shown, SimulatedAdNetwork::kRewardSeconds, 2 * kFrame);
    EXPECT_EQ(StatusText(), "Reward earned");
    Run(3);
    EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "rewarded"), 1) << "one reward per video";

    Tap("adClose");
    engine.Frame(kFrame);
    EXPECT_EQ(log.names, (std::vector<std::string>{"loaded", "opening", "rewarded", "closed"}));
    EXPECT_FALSE(Shown("adRewarded"));
    video.Show();  // used up: nothing to show
    Run(1);
    EXPECT_EQ(log.names.size(), 4u);
    EXPECT_FALSE(Shown("adRewarded"));
}

// Closing before the reward ends the video without one; visiting the advertiser leaves the
// application and the ad stays until it is closed. The interstitial has the same buttons.
TEST_F(AdNetworkTest, CloseEarlyAndVisitOnFullScreenAds) {
    struct Case {
        const char* what;
        bool rewarded;
        std::vector<std::string> taps;  // each after two seconds of the ad
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"rewarded closed early", true, {"adClose"}, {"loaded", "opening", "closed"}},
        {"rewarded visited, then closed",
         true,
         {"adVisit", "adClose"},
         {"loaded", "opening", "leaving", "rewarded", "closed"}},
        {"interstitial closed", false, {"adClose"}, {"loaded", "opening", "closed"}},
        {"interstitial visited, then closed",
         false,
         {"adVisit", "adClose"},
         {"loaded", "opening", "leaving", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        std::unique_ptr<InterstitialAd> interstitial;
        const std::string name = c.rewarded ? "adRewarded" : "adInterstitial";
        if (c.rewarded) {
            log.Watch(network->RewardBasedVideo(), engine);
            network->RewardBasedVideo().LoadAd(MakeAdRequest(settings), units.ANDROIDrewardId);
        } else {
            interstitial = network->CreateInterstitial(units.ANDROIDinterstitialId);
            log.Watch(*interstitial, engine);
            interstitial->LoadAd(MakeAdRequest(settings));
        }
        Run(0.6);
        if (c.rewarded)
            network->RewardBasedVideo().Show();
        else
            interstitial->Show();
        for (const std::string& tap : c.taps) {
            Run(2);
            EXPECT_TRUE(Shown(name)) << "the ad is still up before " << tap;
            Tap(tap);
            Run(c.taps.size() > 1 && tap == "adVisit" ? 3.5 : 0.1);
        }
        Run(6);
        EXPECT_EQ(log.names, c.events);
        EXPECT_FALSE(Shown(name));
    }
}

// Off Android and iOS the network makes no call: nothing is requested, nothing loads, and
// nothing is ever drawn.
TEST_F(AdNetworkTest, DesktopMakesNoNetworkCall) {
    for (RuntimePlatform platform : {RuntimePlatform::Desktop, RuntimePlatform::Editor}) {
        engine.application().platform = platform;
        auto banner =
            network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::Bottom);
        auto interstitial = network->CreateInterstitial(units.ANDROIDinterstitialId);
        EventLog log;
        log.Watch(*banner, engine);
        log.Watch(*interstitial, engine);
        log.Watch(network->RewardBasedVideo(), engine);
        banner->LoadAd(MakeAdRequest(settings));
        interstitial->LoadAd(MakeAdRequest(settings));
        network->RewardBasedVideo().LoadAd(MakeAdRequest(settings), units.ANDROIDrewardId);
        EXPECT_EQ(
            LastLogLine(),
            "No ad network on this platform; the rewarded request for test-android-rewarded is dropped");
        Run(2);
        interstitial->Show();
        network->RewardBasedVideo().Show();
        Run(1);
        EXPECT_TRUE(log.names.empty());
        EXPECT_FALSE(network->active());
        for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
            EXPECT_FALSE(network->lastRequest(kind));
        EXPECT_EQ(engine.FindObject(SimulatedAdNetwork::kOverlayName), nullptr);
    }
}

// The banner strip: the smart banner is as tall as the app's banner strip, full width at
// its position, follows Show and Hide, and keeps its pixel size when the screen turns.
TEST_F(AdNetworkTest, BannerPlacementShowHideAndTurn) {
    auto banner = network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::Bottom);
    banner->Hide();
    banner->LoadAd(MakeAdRequest(settings));
    Run(0.6);
    EXPECT_FALSE(Shown("adBanner")) << "a hidden banner stays hidden when it loads";
    banner->Show();
    engine.Frame(kFrame);
    auto rect = Shown("adBanner");
    ASSERT_TRUE(rect);
    // 420 dpi is density 3; 1920 <= 720 * 3, so 50 * 3 * 1.1.
    EXPECT_EQ(banner->GetHeightInPixels(), 165);
    EXPECT_NEAR(rect->height, 165, 0.5);
    EXPECT_NEAR(rect->width, 1080, 0.5);
    EXPECT_NEAR(rect->y, 0, 0.5);  // at the bottom edge

    // Turned to landscape, a new banner at the bottom left: 1080 <= 400 * 3 gives 32 units.
    engine.screenWidth = 1920;
    engine.screenHeight = 1080;
    auto turned =
        network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::BottomLeft);
    banner.reset();
    turned->LoadAd(MakeAdRequest(settings));
    Run(0.6);
    rect = Shown("adBanner");
    ASSERT_TRUE(rect);
    EXPECT_EQ(turned->GetHeightInPixels(), 105);
    EXPECT_NEAR(rect->height, 105, 0.5);
    EXPECT_NEAR(rect->x, 0, 0.5);
    EXPECT_EQ(SceneDump::FindVisibleObjects(engine, "adBanner").size(), 1u)
        << "the first banner went with its view";
    EXPECT_EQ(SimulatedAdNetwork::SmartBannerHeight(0, 1920), 0) << "no density reported";

    // A tap on the banner opens it and leaves the application.
    EventLog log;
    log.Watch(*turned, engine);
    Tap("adBanner");
    engine.Frame(kFrame);
    EXPECT_EQ(log.names, (std::vector<std::string>{"opening", "leaving"}));
}

// A banner shown for a while loads a new ad by itself, as network banners refresh; a
// failed refresh keeps the ad it has, and a hidden banner does not refresh.
TEST_F(AdNetworkTest, ShownBannersRefresh) {
    auto banner = network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::Bottom);
    EventLog log;
    log.Watch(*banner, engine);
    settings.SetInt(kNpaKey, kNpaRefused);
    banner->LoadAd(MakeAdRequest(settings));
    Run(SimulatedAdNetwork::kBannerRefreshSeconds + 1);
    EXPECT_EQ(log.names, (std::vector<std::string>{"loaded", "loaded"}));
    EXPECT_EQ(network->requestCount(AdKind::Banner), 2);
    EXPECT_TRUE(Debug::Contains("ad request banner unit=test-android-banner npa=1 (refresh)"));

    network->SetFill(AdKind::Banner, false);
    Run(SimulatedAdNetwork::kBannerRefreshSeconds + 1);
    EXPECT_EQ(log.names.back(), "failed: No fill");
    EXPECT_TRUE(Shown("adBanner")) << "the last ad stays on a failed refresh";

    banner->Hide();
    const int before = network->requestCount(AdKind::Banner);
    Run(3 * SimulatedAdNetwork::kBannerRefreshSeconds);
    EXPECT_EQ(network->requestCount(AdKind::Banner), before);
}

// Events never reach an ad object that is gone, nor a handler whose subscription is gone,
// whichever goes first; a handler may destroy the very ad it hears from.
TEST_F(AdNetworkTest, GoneAdsAndSubscriptionsHearNothing) {
    EventLog log;
    auto banner = network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::Bottom);
    log.Watch(*banner, engine);
    banner->LoadAd(MakeAdRequest(settings));
    banner.reset();  // destroyed while its load is on the way
    Run(1);
    EXPECT_TRUE(log.names.empty());
    EXPECT_FALSE(Shown("adBanner"));

    // Two features share the rewarded video; one of them goes away before the answer.
    RewardBasedVideoAd& video = network->RewardBasedVideo();
    auto gone = std::make_unique<EventLog>();
    gone->Watch(video, engine);
    EventLog staying;
    staying.Watch(video, engine);
    video.LoadAd(MakeAdRequest(settings), units.ANDROIDrewardId);
    gone.reset();
    Run(1);
    EXPECT_EQ(staying.names, (std::vector<std::string>{"loaded"}));

    // A handler that destroys its banner on the load.
    banner = network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::Bottom);
    int loads = 0;
    AdSubscription self = banner->onAdLoaded.Subscribe([&] {
        ++loads;
        banner.reset();
    });
    banner->LoadAd(MakeAdRequest(settings));
    Run(SimulatedAdNetwork::kBannerRefreshSeconds + 1);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(Shown("adBanner"));

    // An interstitial destroyed while it is shown takes its creative along, with no close.
    auto interstitial = network->CreateInterstitial(units.ANDROIDinterstitialId);
    EventLog shown;
    shown.Watch(*interstitial, engine);
    interstitial->LoadAd(MakeAdRequest(settings));
    Run(0.6);
    interstitial->Show();
    engine.Frame(kFrame);
    ASSERT_TRUE(Shown("adInterstitial"));
    interstitial.reset();
    Run(0.5);
    EXPECT_EQ(shown.names, (std::vector<std::string>{"loaded", "opening"}));
    EXPECT_FALSE(Shown("adInterstitial"));

    // The network going first leaves its ad objects harmless.
    banner = network->CreateBannerView(units.ANDROIDbannerId, AdSize::SmartBanner(), AdPosition::Bottom);
    banner->LoadAd(MakeAdRequest(settings));
    network.reset();
    banner->LoadAd(MakeAdRequest(settings));
    banner->Show();
    EXPECT_EQ(banner->GetHeightInPixels(), 0);
    banner.reset();
    Run(1);
}

// Full-screen ads cover the app's screens, also ones made after them, and stay under the
// sharing plugin's toasts, as system toasts float over ads.
TEST_F(AdNetworkTest, AdsStayAboveScreensAndBelowToasts) {
    engine.CreateRoot("Screen")->AddComponent<Canvas>();
    ScriptedShare share(engine);
    share.ShowToast("Saved");
    auto interstitial = network->CreateInterstitial(units.ANDROIDinterstitialId);
    interstitial->LoadAd(MakeAdRequest(settings));
    Run(0.6);
    interstitial->Show();
    engine.CreateRoot("NextScreen")->AddComponent<Canvas>();
    Run(0.1);
    std::vector<std::string> order;
    for (const auto& root : engine.roots()) order.push_back(root->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Screen", "NextScreen", SimulatedAdNetwork::kOverlayName,
                                               SceneShare::kOverlayName}));
}

}  // namespace
