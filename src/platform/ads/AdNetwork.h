#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdRequest.h"

namespace engine {

// The three kinds of network ads the app requests.
enum class AdKind { Banner, Interstitial, Rewarded };
const char* AdKindName(AdKind kind);  // "banner", "interstitial", "rewarded"

// Where a banner view sits on the screen; the numbers are the network's position codes.
enum class AdPosition {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
// The position of a code 0..6; codes outside that range give Bottom.
AdPosition AdPositionFromCode(int code);

// A banner size in density-independent units, or the smart banner: the full width of the
// screen at a height chosen by the network from the screen's height and density.
struct AdSize {
    int width = 0;
    int height = 0;
    bool smart = false;
    static AdSize SmartBanner() { return {0, 0, true}; }
    static AdSize Banner() { return {320, 50, false}; }
};

struct AdFailedToLoadEventArgs {
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0;
};

// Every event of the ad objects below reaches its handlers on the main thread during a
// frame, never from inside the call that caused it. An object's events stop when it is
// destroyed; a handler's subscription ends when the AdSubscription it got is destroyed.

// A network banner for one ad unit. A new banner view shows itself when an ad has loaded,
// unless Hide() was called; destroying the object is the same as Destroy().
class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the banner from the screen for good; no event comes after it.
    virtual void Destroy() = 0;
    // The banner's size on the screen in pixels (0 before the first layout, and 0 when the
    // screen density is unknown).
    virtual float GetHeightInPixels() const = 0;
    virtual float GetWidthInPixels() const = 0;

    AdEvent<> onAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    // The user tapped the banner.
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;
    // The tap took the user out of the app.
    AdEvent<> onAdLeavingApplication;
};

// A full-screen ad for one ad unit, loaded ahead and shown once.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the loaded ad (nothing when none is loaded); it is used up by showing.
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    AdEvent<> onAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;
    AdEvent<> onAdLeavingApplication;
};

// The app's one rewarded-video instance. Every feature that offers a video subscribes to
// the same instance, so each of its events reaches the handlers of all of them.
class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    AdEvent<> onAdLoaded;
    AdEvent<const AdFailedToLoadEventArgs&> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<const Reward&> onAdRewarded;
    AdEvent<> onAdClosed;
    AdEvent<> onAdLeavingApplication;
};

// The ad network as the app sees it.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

}  // namespace engine
