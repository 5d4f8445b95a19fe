#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdRetry.h"
#include "platform/engine/Math.h"

class OfflineAds;

// The network ads of the editor screen: the banner strip at the bottom and the
// interstitials offered at a few moments. The editor controller owns one and
// forwards its ad operations to it; the ad objects and the subscriptions to
// their events live here, so they end with the editor and no event of the ad
// network can reach an editor that is gone.
//
// The strip belongs either to the network banner or to the house banner:
//   idle             ads not started, nothing shown;
//   house            useOfflineAds: the house banner holds the strip, a network
//                    banner may be loading (a failed load, a new screen size);
//   network pending  the first load of a banner view: the house banner is gone
//                    and the network banner waits until startShowAdsTime;
//   network          the network banner holds the strip.
// While the editor's menu is open the strip stays hidden, except that a failed
// load still brings the house banner back.
//
// A failed banner or interstitial load is tried again after a growing wait
// (AdRetry), at once when the network comes back. The ads start when the
// consent step ends; when it ends again with a different answer, the banner
// and the interstitial loaded with the old one are thrown away and asked for
// again.
//
// Network ad calls are made only on Android and iOS; elsewhere the house
// banner is all there is.
class AdPlacements {
  public:
    // What the placements read of the editor, asked at each use: the scene
    // sets the editor's references after the editor is made.
    struct Editor {
        std::function<OfflineAds*()> offlineAds;
        std::function<bool()> menuShown;
        // Whether a question the user must answer (the consent question asked
        // again from the menu) covers the screen: no banner of either kind may
        // take taps over it, so the strip stays hidden until it is answered.
        std::function<bool()> questionShown;
        // The strip's height in pixels on the current screen.
        std::function<int()> bannerHeight;
        // The vertical scale of the editor's canvas: canvas units to pixels.
        std::function<float()> canvasScale;
        std::function<engine::Vector2()> screenSize;
        std::function<std::string()> bannerId;
        std::function<std::string()> interstitialId;
        // Keeps the part browser clear of the strip.
        std::function<void()> SetOffsetMin;
    };

    static constexpr float kNever = std::numeric_limits<float>::max();
    // The first network banner of a banner view: the house banner goes this
    // long after the load, and the network banner shows this long after it.
    static constexpr float kHideOfflineAfter = 3.2f;
    static constexpr float kShowOnlineAfter = 4.0f;

    explicit AdPlacements(Editor editor);
    ~AdPlacements();
    AdPlacements(const AdPlacements&) = delete;
    AdPlacements& operator=(const AdPlacements&) = delete;

    std::unique_ptr<engine::InterstitialAd> interstitial;
    std::unique_ptr<engine::BannerView> bannerView;
    bool useOfflineAds = false;
    float hideOfflineAdsTime = kNever;
    float startShowAdsTime = kNever;
    bool offlineHided = false;
    bool onlineShowed = false;
    bool startAds = false;

    void StartAds();
    void RequestBanner(engine::AdPosition position);
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void RequestInterstitial();
    // Bottom-left on a screen wider than tall, else bottom.
    engine::AdPosition GetAdPosition() const;
    static engine::AdPosition GetAdPosition(engine::Vector2 screen);

    // The network banner's events.
    void HandleOnAdFailedToLoad();
    void HandleOnAdOpening();
    void HandleOnAdLoaded();

    // The editor's layout step, after every frame's updates: the delayed
    // first reveal of a network banner, and the retries of failed loads.
    void AdTimers();
    // The editor's layout step on a new screen size: the banner starts over.
    void RestartBanner();
    // The strip's height in pixels that the part browser keeps clear: the
    // network banner's while it holds the strip, else the computed one.
    float StripHeightPixels(float computed) const;

    // Whether network ad calls are made here: on Android and iOS, with an ad network installed.
    static bool NetworkAdsAct();

  private:
    int HouseBannerHeight() const;
    void ShowHouseBanner();
    void ForgetBannerView();
    // The menu or a question covers the screen: the strip stays hidden.
    bool MenuShown() const;
    bool QuestionShown() const;
    // The network banner is loaded but waits for its reveal.
    bool HeldBack() const;

    void ForgetInterstitial();

    Editor editor_;
    std::vector<engine::AdSubscription> bannerEvents_;
    std::vector<engine::AdSubscription> interstitialEvents_;
    engine::AdRetry bannerRetry_;
    engine::AdRetry interstitialRetry_;
    // The consent answer's count when the ads were last started.
    uint64_t startedGeneration_ = 0;
};
