#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads/AdNetwork.h"

namespace engine {

class AdOverlay;
class Engine;
template <class Base>
class FullScreenAd;
class GameObject;

// An ad network that behaves as a real one does, for the platforms where the app shows
// network ads (Android and iOS): loads complete after a latency on the game clock and fill
// or not as set per kind, and what it shows is a clearly marked test creative drawn in the
// scene, under a canvas root of its own ("AdNetworkOverlay"). On every other platform it
// acts as the network's libraries do there: requests are dropped, nothing loads, no event
// ever comes.
//
// The creatives: a banner is a labelled strip ("adBanner"); the interstitial covers the
// screen ("adInterstitial") with a close button ("adClose") and a visit button ("adVisit");
// the rewarded video covers the screen ("adRewarded"), counts down kRewardSeconds of game
// time, then grants its reward, and has the same two buttons: closing before the reward
// ends it without one, visiting fires leaving the application. While a full-screen ad
// shows, the back key closes it as its close button does, before the app sees the key.
//
// Every request is logged ("ad request rewarded unit=test-android-rewarded npa=1") and
// the last one of each kind is kept, for the scene dump and for tests.
class SimulatedAdNetwork : public AdNetwork {
  public:
    static constexpr double kDefaultLatencySeconds = 0.5;
    static constexpr double kRewardSeconds = 5;
    static constexpr double kBannerRefreshSeconds = 60;
    static constexpr const char* kOverlayName = "AdNetworkOverlay";

    explicit SimulatedAdNetwork(Engine& engine);
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;

    // Whether network ads act here: the running platform is Android or iOS.
    bool active() const;

    // Whether the loads of a kind fill; a load's answer is decided when it is requested.
    void SetFill(AdKind kind, bool fills) { fill_[Index(kind)] = fills; }
    bool fill(AdKind kind) const { return fill_[Index(kind)]; }
    // Game seconds from a request to its answer.
    double latencySeconds = kDefaultLatencySeconds;
    // A loaded banner loads a new ad this often while it is shown, as network banners
    // refresh themselves; 0 turns it off.
    double bannerRefreshSeconds = kBannerRefreshSeconds;

    struct RequestRecord {
        std::string adUnitId;
        AdRequest request;
        double time = 0;  // game time of the request
    };
    // The last request of a kind; none before the first.
    const std::optional<RequestRecord>& lastRequest(AdKind kind) const { return last_[Index(kind)]; }
    int requestCount(AdKind kind) const { return count_[Index(kind)]; }

    // The live ad objects, the fill, and the last request of each kind, for the scene dump.
    nlohmann::json Describe() const;

    // The smart banner's height in pixels for a screen density (dpi) and height (pixels):
    // the height of the app's banner strip, so that the banner fills the strip exactly.
    static int SmartBannerHeight(float dpi, int screenHeight);

    // Called by the overlay once per frame and when it goes away.
    void Tick();
    void OverlayGone();

  private:
    class Banner;
    class Interstitial;
    class Rewarded;
    friend class Banner;
    friend class Interstitial;
    friend class Rewarded;
    template <class>
    friend class FullScreenAd;

    struct Pending {
        uint64_t id;
        const void* owner;
        int64_t postedFrame;
        double due;
        std::function<void()> fn;
    };

    static size_t Index(AdKind kind) { return static_cast<size_t>(kind); }
    double Now() const;
    // Runs fn on the main thread in a later frame, once `delay` game seconds have passed.
    void Post(const void* owner, double delay, std::function<void()> fn);
    void DropPending(const void* owner);
    // Logs and keeps a request; false (and a log line) where network ads do not act.
    bool Record(AdKind kind, const std::string& adUnitId, const AdRequest& request, const char* note = "");
    GameObject* Overlay();
    void KeepOverlayOnTop();

    Engine& engine_;
    std::array<bool, 3> fill_{true, true, true};
    std::array<std::optional<RequestRecord>, 3> last_;
    std::array<int, 3> count_{0, 0, 0};
    std::vector<Pending> pending_;
    uint64_t nextPendingId_ = 1;
    GameObject* overlay_ = nullptr;
    AdOverlay* pump_ = nullptr;
    std::vector<Banner*> banners_;
    std::vector<Interstitial*> interstitials_;
    std::unique_ptr<Rewarded> rewarded_;
};

}  // namespace engine
