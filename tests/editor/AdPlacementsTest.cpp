// The editor's banner strip and interstitials, driven by the simulated ad
// network's own events on the virtual clock: an editor on a tiny catalogue, a
// part browser that keeps clear of the strip, a menu panel, and the house
// banner strip with one default banner.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/AdPlacements.h"
#include "ads/OfflineAds.h"
#include "editor/EditorFixture.h"
#include "platform/ads/AdConsent.h"
#include "platform/ads/AdRetry.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/engine/widgets/Canvas.h"

namespace {

using engine::AdKind;
using engine::AdPosition;

constexpr float kFrame = 1 / 60.0f;

class AdPlacementsTest : public editortest::EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        assets.Text("xml/avatar.xml", "<parts><l file='eyes'/></parts>");
        assets.Parts("eyes", 3);
        Install();
        units.ANDROIDbannerId = "unit-banner";
        units.ANDROIDinterstitialId = "unit-interstitial";
        engine::Platform::Get().adUnits = &units;
        engine.application().platform = engine::RuntimePlatform::Android;
        network = std::make_unique<engine::SimulatedAdNetwork>(engine);
        network->bannerRefreshSeconds = 0;
        engine::Platform::Get().ads = network.get();
    }
    void TearDown() override {
        engine.Clear();
        network.reset();
        EditorFixture::TearDown();
    }

    // The editor screen at a screen size; `startAds` ends the consent step before the
    // first frame, as it does where no question is put.
    Layers* Open(int width = 1080, int height = 1920, float dpi = 480, bool startAds = false) {
        engine.screenWidth = width;
        engine.screenHeight = height;
        engine.dpi = dpi;
        canvasObject = engine.CreateRoot("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        browser = canvasObject->CreateChild("tabViewController");
        browser->transform().Stretch();
        menu = canvasObject->CreateChild("menuPanel");
        menu->SetActive(false);

        strip = engine.CreateRoot("offlineAds");
        strip->SetActive(false);
        house = strip->AddComponent<OfflineAds>();
        house->container = strip->AddComponent<engine::Canvas>();
        OfflineAds::Banner banner;
        banner.id = 1;
        banner.androidUrl = "https://example.org/house";
        banner.cashedBanner = engine::Sprite::Create(std::make_shared<engine::Texture2D>(640, 100),
                                                     engine::Rect(0, 0, 640, 100), {0.5f, 0.5f}, 40);
        house->defBanners = {banner};
        strip->SetActive(true);

        editor = engine.CreateRoot("editor");
        layers = editor->AddComponent<Layers>();
        layers->spriteTemplate = spriteTemplate;
        layers->containerTemplate = containerTemplate;
        layers->canvas = canvas;
        layers->tabViewTransform = &browser->transform();
        layers->menuPanel = menu;
        layers->offlineAds = house;
        if (startAds) layers->StartAds();
        engine.Frame(kFrame);
        return layers;
    }

    // The editor screen goes; the fixture's templates stay.
    void Close() {
        for (engine::GameObject* root : {canvasObject, strip, editor}) engine::Destroy(root);
        engine.Frame(kFrame);
    }
    void Run(double seconds) {
        const double end = engine.time().time + seconds;
        while (engine.time().time < end - 1e-6) engine.Frame(kFrame);
    }
    void Resize(int width, int height) {
        engine.screenWidth = width;
        engine.screenHeight = height;
        engine.Frame(kFrame);
    }

    const AdPlacements& ads() const { return layers->adPlacements; }
    bool HouseShown() const {
        return house->bannerView && house->bannerView->gameObject()->activeInHierarchy();
    }
    bool NetworkShown() const { return !engine::SceneDump::FindVisibleObjects(engine, "adBanner").empty(); }
    bool InterstitialShown() const {
        return !engine::SceneDump::FindVisibleObjects(engine, "adInterstitial").empty();
    }
    size_t LiveBannerViews() const { return network->Describe()["banners"].size(); }
    // What holds the strip, as a user sees it.
    std::string Strip() const {
        if (HouseShown() && NetworkShown()) return "both";
        if (HouseShown()) return "house";
        if (NetworkShown()) return "network";
        return "empty";
    }
    float Clearance() const { return browser->transform().offsetMin().y; }

    engine::AdUnitIds units;
    std::unique_ptr<engine::SimulatedAdNetwork> network;
    engine::GameObject* canvasObject = nullptr;
    engine::GameObject* strip = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::GameObject* browser = nullptr;
    engine::GameObject* menu = nullptr;
    OfflineAds* house = nullptr;
    Layers* layers = nullptr;
};

// The strip through its states: idle until the ads start, the first network banner held
// back 4 seconds after its load, the house banner at once on a new screen size and again
// after a failed load, and a later network banner held back again for its new view.
TEST_F(AdPlacementsTest, TheStripFollowsTheBannerEvents) {
    Open();
    EXPECT_EQ(Strip(), "empty");
    EXPECT_EQ(network->requestCount(AdKind::Banner), 0) << "idle: no request before the consent step";

    layers->StartAds();
    EXPECT_TRUE(ads().startAds);
    ASSERT_TRUE(network->lastRequest(AdKind::Banner));
    EXPECT_EQ(network->lastRequest(AdKind::Banner)->adUnitId, "unit-banner");
    EXPECT_EQ(network->lastRequest(AdKind::Interstitial)->adUnitId, "unit-interstitial");
    const double requested = engine.time().time;
    Run(0.6);
    // Network pending: loaded, neither banner on show; the reveal comes 4 s after the load.
    EXPECT_FALSE(ads().useOfflineAds);
    EXPECT_EQ(Strip(), "empty");
    const float loadedAt = ads().startShowAdsTime - AdPlacements::kShowOnlineAfter;
    EXPECT_NEAR(loadedAt, requested + engine::SimulatedAdNetwork::kDefaultLatencySeconds, 0.02);
    EXPECT_NEAR(ads().hideOfflineAdsTime, loadedAt + 3.2f, 1e-4);
    while (engine.time().time < loadedAt + 3.95) engine.Frame(kFrame);
    EXPECT_EQ(Strip(), "empty");
    Run(0.1);
    EXPECT_EQ(Strip(), "network");
    EXPECT_TRUE(ads().offlineHided);
    EXPECT_TRUE(ads().onlineShowed);
    // The browser keeps clear of the network banner: 165 pixels at 480 dpi on 1920.
    EXPECT_NEAR(Clearance() * canvas->scaleFactor(), 165, 0.5);

    // A failed load on a new screen size: the house banner at once, and it stays.
    network->SetFill(AdKind::Banner, false);
    Resize(1920, 1080);
    EXPECT_TRUE(ads().useOfflineAds);
    EXPECT_EQ(Strip(), "house");
    EXPECT_EQ(LiveBannerViews(), 1u) << "the old view is destroyed with the old size";
    Run(1);
    EXPECT_EQ(Strip(), "house");
    EXPECT_TRUE(ads().useOfflineAds);
    EXPECT_EQ(house->bannerPosition, 4) << "bottom-left in landscape";
    EXPECT_EQ(house->bannerHeight, static_cast<int>(105 / canvas->scaleFactor()));
    EXPECT_NEAR(Clearance() * canvas->scaleFactor(), 105, 0.5);
    // After a failure the app asks for no new banner by itself.
    const int afterFailure = network->requestCount(AdKind::Banner);
    Run(5);
    EXPECT_EQ(network->requestCount(AdKind::Banner), afterFailure);

    // The next size change brings a network banner again, held back for its new view.
    network->SetFill(AdKind::Banner, true);
    Resize(1080, 1920);
    EXPECT_EQ(Strip(), "house");
    Run(0.6);
    EXPECT_EQ(Strip(), "empty");
    Run(4);
    EXPECT_EQ(Strip(), "network");
}

// While the menu panel is open the strip stays hidden: a banner that loads or is tapped
// is hidden, ShowBanner does nothing and the reveal waits for the menu to close; only a
// failed load brings the house banner back, menu or not. The menu closing does not cut
// a hold-back short.
TEST_F(AdPlacementsTest, TheMenuPanelKeepsTheStripHidden) {
    auto openMenu = [&] {
        menu->SetActive(true);
        layers->HideBanner();
    };
    auto closeMenu = [&] {
        menu->SetActive(false);
        layers->ShowBanner();
    };
    {
        SCOPED_TRACE("loaded and revealed under the menu");
        Open();
        layers->StartAds();
        openMenu();
        Run(5);
        EXPECT_TRUE(ads().onlineShowed);
        layers->ShowBanner();
        EXPECT_EQ(Strip(), "empty");
        closeMenu();
        EXPECT_EQ(Strip(), "network");
    }
    {
        SCOPED_TRACE("menu closed while held back");
        Close();
        Open();
        layers->StartAds();
        Run(1);
        openMenu();
        Run(1);
        closeMenu();
        EXPECT_EQ(Strip(), "empty");
        Run(2.6);
        EXPECT_EQ(Strip(), "network");
    }
    {
        SCOPED_TRACE("failed under the menu");
        Close();
        network->SetFill(AdKind::Banner, false);
        Open();
        openMenu();
        layers->StartAds();
        Run(1);
        EXPECT_EQ(Strip(), "house");
        network->SetFill(AdKind::Banner, true);
    }
    {
        SCOPED_TRACE("tapped under the menu");
        Close();
        Open();
        layers->StartAds();
        Run(5);
        ASSERT_EQ(Strip(), "network");
        menu->SetActive(true);
        // The banner lies below the menu, so it can be tapped while the menu is open.
        const auto rect = engine::SceneDump::VisibleRect(
            engine, *engine::SceneDump::FindVisibleObjects(engine, "adBanner").at(0));
        ASSERT_TRUE(rect);
        engine.input().QueuePointer({engine::PointerEvent::Type::Down, rect->center()});
        engine.input().QueuePointer({engine::PointerEvent::Type::Up, rect->center()});
        Run(0.1);
        EXPECT_EQ(Strip(), "empty");
    }
    {
        SCOPED_TRACE("new screen size under the menu");
        Resize(1920, 1080);
        EXPECT_TRUE(ads().useOfflineAds);
        EXPECT_EQ(Strip(), "empty");
        closeMenu();
        EXPECT_EQ(Strip(), "house");
    }
}

// The banner starts over on every screen size, the first frame included: a start of the
// ads before it (no question to put) is followed by a new banner view at once. The view
// has the size and position of its screen: 165 pixels at the bottom in portrait at 480 dpi,
// 105 pixels at the bottom left once turned.
TEST_F(AdPlacementsTest, EveryNewScreenSizeRestartsTheBanner) {
    Open(1080, 1920, 480, /*startAds=*/true);
    EXPECT_EQ(network->requestCount(AdKind::Banner), 2) << "the start's view and the first frame's";
    ASSERT_EQ(LiveBannerViews(), 1u);
    auto described = [&] { return network->Describe()["banners"][0]; };
    EXPECT_EQ(described()["positionCode"], 1);
    EXPECT_EQ(described()["heightInPixels"], 165);
    EXPECT_TRUE(ads().useOfflineAds);
    EXPECT_EQ(Strip(), "house") << "the house banner holds the strip while the network one loads";
    EXPECT_EQ(house->bannerPosition, 1);

    Run(1);
    EXPECT_EQ(network->requestCount(AdKind::Banner), 2) << "the same size restarts nothing";
    Resize(1920, 1080);
    EXPECT_EQ(network->requestCount(AdKind::Banner), 3);
    ASSERT_EQ(LiveBannerViews(), 1u);
    EXPECT_EQ(described()["positionCode"], 4);
    EXPECT_EQ(described()["heightInPixels"], 105);
    EXPECT_EQ(ads().GetAdPosition(), AdPosition::BottomLeft);
    EXPECT_EQ(ads().hideOfflineAdsTime, AdPlacements::kNever);
    EXPECT_EQ(Strip(), "house");
    Run(5);
    EXPECT_EQ(Strip(), "network");
    EXPECT_NEAR(Clearance() * canvas->scaleFactor(), 105, 0.5);
}

// Every finish of the consent step starts the ads again: the same banner view and the
// same interstitial are loaded again, with one subscription each, and a later answer
// reaches the requests made after it.
TEST_F(AdPlacementsTest, AnotherStartLoadsTheSameAdsAgain) {
    Open();
    layers->StartAds();
    Run(5);
    ASSERT_EQ(Strip(), "network");
    engine::BannerView* view = ads().bannerView.get();
    engine::InterstitialAd* interstitial = ads().interstitial.get();
    EXPECT_FALSE(network->lastRequest(AdKind::Banner)->request.HasExtra("npa"));

    settings->SetInt(engine::kNpaKey, engine::kNpaRefused);
    layers->StartAds();
    EXPECT_EQ(ads().bannerView.get(), view);
    EXPECT_EQ(ads().interstitial.get(), interstitial);
    EXPECT_EQ(LiveBannerViews(), 1u);
    EXPECT_EQ(network->Describe()["interstitials"].size(), 1u);
    EXPECT_EQ(view->onAdLoaded.handlerCount(), 1u);
    EXPECT_EQ(view->onAdFailedToLoad.handlerCount(), 1u);
    EXPECT_EQ(network->lastRequest(AdKind::Banner)->request.Extra("npa"), "1");
    EXPECT_EQ(network->lastRequest(AdKind::Interstitial)->request.Extra("npa"), "1");
    Run(1);
    EXPECT_EQ(Strip(), "network") << "a later load of a shown view is not held back";

    // A start after a failed load: the view that the failure hid takes the strip again.
    network->SetFill(AdKind::Banner, false);
    layers->StartAds();
    Run(1);
    ASSERT_EQ(Strip(), "house");
    network->SetFill(AdKind::Banner, true);
    layers->StartAds();
    Run(1);
    EXPECT_EQ(Strip(), "network") << "never an empty strip";
}

// A different answer at the end of the consent step (Privacy settings) throws away the
// banner and the interstitial asked for with the old one: a new banner view and a new
// interstitial, both asked for with the new answer, the house banner in the strip meanwhile.
TEST_F(AdPlacementsTest, AChangedAnswerThrowsTheLoadedAdsAwayAndAsksAgain) {
    Open();
    layers->StartAds();
    Run(5);
    ASSERT_EQ(Strip(), "network");
    ASSERT_TRUE(ads().interstitial->IsLoaded());

    settings->SetInt(engine::kNpaKey, engine::kNpaRefused);
    engine::ConsentChanged();
    layers->StartAds();
    ASSERT_EQ(LiveBannerViews(), 1u);
    EXPECT_EQ(network->Describe()["banners"][0]["loaded"], false) << "a new view";
    EXPECT_EQ(network->Describe()["interstitials"].size(), 1u);
    EXPECT_FALSE(ads().interstitial->IsLoaded()) << "the personalised one may not be shown";
    EXPECT_EQ(Strip(), "house");
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial})
        EXPECT_EQ(network->lastRequest(kind)->request.Extra("npa"), "1") << engine::AdKindName(kind);
    Run(5);
    EXPECT_EQ(Strip(), "network");
    EXPECT_TRUE(ads().interstitial->IsLoaded());
}

// Failed loads are tried again after a growing wait, at once when the network is back; a
// banner that loads at last takes the strip from the house banner, and an interstitial
// that loads is offered again.
TEST_F(AdPlacementsTest, FailedLoadsAreTriedAgain) {
    network->SetFill(AdKind::Banner, false);
    network->SetFill(AdKind::Interstitial, false);
    Open();
    layers->StartAds();
    Run(1);
    ASSERT_EQ(Strip(), "house");
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial}) EXPECT_EQ(network->requestCount(kind), 1);
    Run(14);
    EXPECT_EQ(network->requestCount(AdKind::Banner), 1) << "not before the first wait is over";
    Run(1);
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial})
        EXPECT_EQ(network->requestCount(kind), 2) << engine::AdKindName(kind);
    Run(29);
    EXPECT_EQ(network->requestCount(AdKind::Banner), 2) << "the second wait is longer";
    Run(2);
    EXPECT_EQ(network->requestCount(AdKind::Banner), 3);

    // The network comes back: the next tries go at once and load.
    network->SetFill(AdKind::Banner, true);
    network->SetFill(AdKind::Interstitial, true);
    engine::AdRetry::NetworkReturned();
    Run(0.1);
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial}) EXPECT_EQ(network->requestCount(kind), 4);
    Run(5);
    EXPECT_EQ(Strip(), "network");
    EXPECT_TRUE(ads().interstitial->IsLoaded());
    EXPECT_EQ(LiveBannerViews(), 1u) << "the same view loads again";
    Run(600);
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 4) << "nothing more once loaded";
}

// Ads that are still loading when the editor screen goes deliver nothing to it, and the
// editor's ad objects go with it.
TEST_F(AdPlacementsTest, AdsOutliveNoEditor) {
    Open();
    layers->StartAds();
    Run(0.2);  // both loads under way
    engine::Destroy(editor);
    engine.Frame(kFrame);
    EXPECT_EQ(LiveBannerViews(), 0u);
    EXPECT_EQ(network->Describe()["interstitials"].size(), 0u);
    Run(6);
    EXPECT_EQ(Strip(), "empty");
}

// The editor's interstitials: none before the ads start (a random avatar still comes),
// then a loaded one is shown and the next requested; one that is not loaded shows
// nothing and is requested again.
TEST_F(AdPlacementsTest, InterstitialsOfTheEditor) {
    Open();
    layers->RandomAvatar();
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 0);
    EXPECT_FALSE(layers->layersDictionary.Find("eyes")->GetCurrentParts().empty());

    layers->StartAds();
    Run(1);
    auto showAndClose = [&] {
        layers->ShowInterstitial();
        Run(0.1);
        const bool shown = InterstitialShown();
        if (shown) {
            const auto rect = engine::SceneDump::VisibleRect(
                engine, *engine::SceneDump::FindVisibleObjects(engine, "adClose").at(0));
            engine.input().QueuePointer({engine::PointerEvent::Type::Down, rect->center()});
            engine.input().QueuePointer({engine::PointerEvent::Type::Up, rect->center()});
            Run(0.1);
        }
        return shown;
    };
    EXPECT_TRUE(showAndClose());
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 2) << "the next one is requested at once";
    network->SetFill(AdKind::Interstitial, false);
    Run(1);
    EXPECT_TRUE(showAndClose()) << "loaded before the network ran dry";
    Run(1);
    EXPECT_FALSE(showAndClose()) << "nothing loaded";
    EXPECT_EQ(network->requestCount(AdKind::Interstitial), 4);
    EXPECT_EQ(network->Describe()["interstitials"].size(), 1u);
}

// Off the phones no network ad call is made; the house banner still takes the strip on
// a new screen size once the ads are started.
TEST_F(AdPlacementsTest, TheDesktopMakesNoNetworkCall) {
    engine.application().platform = engine::RuntimePlatform::Desktop;
    Open(1080, 1920, 480, /*startAds=*/true);
    layers->ShowInterstitial();
    Run(1);
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial}) EXPECT_EQ(network->requestCount(kind), 0);
    EXPECT_EQ(ads().bannerView, nullptr);
    EXPECT_EQ(ads().interstitial, nullptr);
    EXPECT_FALSE(engine::Debug::Contains("No ad network on this platform")) << "nothing was even tried";
    EXPECT_EQ(Strip(), "house");
    EXPECT_NEAR(Clearance() * canvas->scaleFactor(), 165, 0.5);
}

}  // namespace
