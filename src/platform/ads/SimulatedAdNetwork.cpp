/*
 * Plays an ad network inside the engine: each request is logged and recorded, and its answer,
 * settled at request time from the fill setting, waits in one queue that Tick() drains on later
 * frames. Ads hold a plain pointer to the network and the network lists live banners and
 * interstitials by plain pointers, so whichever goes first must tell the other: Destroy() takes an
 * ad off the list and out of the queue, NetworkGone() clears the ad's pointer. The overlay root is
 * made on first need, carries the creatives and the component that calls Tick(); OverlayGone()
 * resets what pointed into it.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/AdCreatives.h"
#include "platform/ads/AdOverlay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Text.h"

namespace engine {

namespace {

constexpr const char* kNoFill = "No fill";

const char* PositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "centre";
    }
    return "bottom";
}

nlohmann::json RequestJson(const AdRequest& request) {
    // An explicit object, so a request without extras is dumped as {} and not as null, which a
    // default json value would give.
    nlohmann::json extras = nlohmann::json::object();
    for (const auto& [key, value] : request.extras()) extras[key] = value;
    return extras;
}

// A creative's buttons may still see this frame's release; it must not reach an ad that
// has already gone.
void DestroyCreative(GameObject*& creative) {
    // Callers pass their own field, which is nulled at the end: a second call, or one for an ad
    // that has no creative, does nothing.
    if (!creative) return;
    std::vector<Button*> buttons;
    creative->GetComponentsInChildren(buttons);
    for (Button* b : buttons) b->onClick.RemoveAllListeners();
    Destroy(creative);
    creative = nullptr;
}

}  // namespace

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "banner";
}

AdPosition AdPositionFromCode(int code) {
    if (code < 0 || code > 6) return AdPosition::Bottom;
    // The enumerators run from 0 to 6 without a gap, so each code past the check names one. A
    // position added to the enum needs the bound above raised too.
    return static_cast<AdPosition>(code);
}

// ---- the banner view -----------------------------------------------------------------

class SimulatedAdNetwork::Banner : public BannerView {
  public:
    // Nothing is asked for or drawn yet: the first Layout() that finds a loaded ad and a visible
    // view builds the creative. The network enters the new object in banners_, and Destroy() takes
    // it out again.
    Banner(SimulatedAdNetwork* network, std::string adUnitId, AdSize size, AdPosition position)
        : network_(network), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}
    ~Banner() override { Destroy(); }

    void LoadAd(const AdRequest& request) override { Load(request, ""); }

    void Show() override {
        if (destroyed_) return;
        // Before an ad has loaded this only records the wish: Layout() finds loaded_ false, and
        // the load's answer lays the banner out later.
        visible_ = true;
        Layout();
    }
    void Hide() override {
        if (destroyed_) return;
        visible_ = false;
        Layout();
    }
    void Destroy() override {
        if (destroyed_) return;
        // Makes the destructor's call return at once after an explicit Destroy(), and turns later
        // Show(), Hide() and LoadAd() calls into nothing.
        destroyed_ = true;
        DestroyCreative(creative_);
        if (network_) {
            // Queued answers and refreshes capture this object, so they must leave the queue
            // before it is freed.
            network_->DropPending(this);
            std::erase(network_->banners_, this);
            network_ = nullptr;
        }
    }
    float GetHeightInPixels() const override {
        if (!network_) return 0;
        const Engine& e = network_->engine_;
        if (size_.smart) return static_cast<float>(SmartBannerHeight(e.dpi, e.screenHeight));
        // Units are pixels at 160 dpi: a height of 50 gives 100 pixels at 320 dpi and 75 at 240.
        // An unknown density of 0 gives 0.
        return std::round(static_cast<float>(size_.height) * e.dpi / 160.0f);
    }
    float GetWidthInPixels() const override {
        if (!network_) return 0;
        const Engine& e = network_->engine_;
        if (size_.smart) return static_cast<float>(e.screenWidth);
        return std::round(static_cast<float>(size_.width) * e.dpi / 160.0f);
    }

    // The network went away first: this object stays valid and does nothing.
    void NetworkGone() {
        network_ = nullptr;
        // Only forgotten, not destroyed: the creative was built on the overlay root, which the
        // network's destructor destroys itself.
        creative_ = nullptr;
    }
    void OverlayGone() {
        creative_ = nullptr;
        // The network has emptied its queue, so the answer that would have ended this load no
        // longer comes. loaded_ stays as it was, and a later Layout() builds a new overlay and
        // creative for that ad.
        loading_ = false;
    }

    // Puts the creative on the screen while an ad is loaded and the view is shown.
    void Layout() {
        if (!network_) return;
        const bool shown = loaded_ && visible_ && !destroyed_;
        if (!shown) {
            // Switched off and kept, so showing the banner again needs no new creative and no
            // second tap listener.
            if (creative_) creative_->SetActive(false);
            return;
        }
        GameObject* overlay = network_->Overlay();
        // Sizes on the canvas are in its own units: at a scale of 2, a banner 100 pixels high gets
        // 50 units. The lower bound keeps a scale of zero from dividing by zero.
        const float scale = std::max(overlay->transform().localScale.y, 1e-6f);
        const Vector2 size{GetWidthInPixels() / scale, GetHeightInPixels() / scale};
        // Tick() calls Layout() every frame, so the creative and its listener are made only once;
        // the size below is set each time to follow a change of screen or scale.
        if (!creative_) {
            auto parts = AdCreatives::BuildBanner(overlay, size, position_, adUnitId_);
            creative_ = parts.root;
            parts.button->onClick.AddListener([this] { Tapped(); });
        }
        creative_->transform().sizeDelta = size;
        creative_->SetActive(true);
    }

    // "visible" is what the caller asked for with Show() or Hide(), while "shown" tells whether
    // the creative is really active in the scene; they differ while no ad has loaded.
    nlohmann::json Describe() const {
        return {{"adUnitId", adUnitId_},
                {"size",
                 size_.smart ? "smart" : std::to_string(size_.width) + "x" + std::to_string(size_.height)},
                {"position", PositionName(position_)},
                {"positionCode", static_cast<int>(position_)},
                {"loading", loading_},
                {"loaded", loaded_},
                {"visible", visible_},
                {"shown", creative_ && creative_->activeInHierarchy()},
                {"heightInPixels", GetHeightInPixels()}};
    }

  private:
    void Load(const AdRequest& request, const char* note) {
        if (destroyed_ || !network_) return;
        // Refused where no network is active: the state stays as it was, and neither a loaded nor
        // a failed event follows.
        if (!network_->Record(AdKind::Banner, adUnitId_, request, note)) return;
        // Kept for ScheduleRefresh(), which repeats the request with the same extras.
        request_ = request;
        loading_ = true;
        // Read now and captured by value, so changing the fill setting while a load is under way
        // does not alter its answer.
        const bool fills = network_->fill(AdKind::Banner);
        // A new load replaces one still under way: only the latest answer counts.
        const uint64_t load = ++loadGeneration_;
        // For example, load 1 is still waiting when LoadAd() starts load 2: the first answer
        // compares 1 with 2 and returns, and only the second changes the state and raises an
        // event.
        network_->Post(this, network_->latencySeconds, [this, load, fills] {
            if (load != loadGeneration_) return;
            loading_ = false;
            if (!fills) {
                // A banner that showed an ad keeps it on a failed refresh, as network banners do.
                Debug::Log("ad failed banner unit=" + adUnitId_ + ": " + kNoFill);
                // The last use of the object on this path, since a handler may destroy the banner.
                // No refresh is scheduled after a failure, so the next try must come from the
                // caller.
                onAdFailedToLoad.Invoke({kNoFill});
                return;
            }
            loaded_ = true;
            Layout();
            // Comes before the event because a handler of onAdLoaded may destroy the banner; its
            // Destroy() then drops this refresh with the rest.
            ScheduleRefresh();
            Debug::Log("ad loaded banner unit=" + adUnitId_);
            onAdLoaded.Invoke();
        });
    }

    void ScheduleRefresh() {
        // A period of zero or less turns refreshing off.
        if (network_->bannerRefreshSeconds <= 0) return;
        // Ties the refresh to the ad now loaded: a LoadAd() made before it is due raises the count
        // and ends this chain, so two chains never refresh one banner side by side.
        const uint64_t load = loadGeneration_;
        network_->Post(this, network_->bannerRefreshSeconds, [this, load] {
            if (load != loadGeneration_ || !network_) return;
            // A hidden banner is not refreshed; it tries again after another period.
            if (!visible_) {
                ScheduleRefresh();
                return;
            }
            // Raises the load count itself; its successful answer schedules the following refresh.
            Load(request_, " (refresh)");
        });
    }

    void Tapped() {
        if (!network_ || destroyed_) return;
        Debug::Log("ad tapped banner unit=" + adUnitId_);
        // Queued and not raised inside the button's click. Both entries fall due at the same time,
        // and Tick() takes equal ones in posting order, so opening comes before leaving the app.
        network_->Post(this, 0, [this] { onAdOpening.Invoke(); });
        network_->Post(this, 0, [this] { onAdLeavingApplication.Invoke(); });
    }

    SimulatedAdNetwork* network_;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    AdRequest request_;
    bool visible_ = true;
    bool loading_ = false;
    bool loaded_ = false;
    bool destroyed_ = false;
    // Raised by each accepted load. A queued answer or refresh carrying another number belongs to
    // an earlier load and does nothing.
    uint64_t loadGeneration_ = 0;
    GameObject* creative_ = nullptr;
};

// ---- full-screen ads -----------------------------------------------------------------

// What the interstitial and the rewarded video have in common: a load with its answer, a
// show that uses the loaded ad up, and a full-screen creative with close and visit.
template <class Base>
class FullScreenAd : public Base {
  public:
    FullScreenAd(SimulatedAdNetwork* network, AdKind kind, std::string adUnitId)
        : network_(network), kind_(kind), adUnitId_(std::move(adUnitId)) {}

    bool IsLoaded() const override { return loaded_; }

    void NetworkGone() {
        // The handler is registered with the engine's input, not with the overlay, so destroying
        // the overlay would leave it there, still pointing at this ad.
        ReleaseBackKey();
        network_ = nullptr;
        creative_ = {};
        showing_ = false;
    }
    void OverlayGone() {
        if (showing_)
            Debug::Log(std::string("ad ") + AdKindName(kind_) + " unit=" + adUnitId_ +
                       " ended with the screen it was shown on");
        ReleaseBackKey();
        creative_ = {};
        showing_ = false;
        // The queued answer was dropped with the overlay, so this load is over without an event.
        // An ad already loaded stays loaded and can be shown on a new overlay.
        loading_ = false;
    }

    nlohmann::json Describe() const {
        return {{"adUnitId", adUnitId_}, {"loading", loading_}, {"loaded", loaded_}, {"showing", showing_}};
    }

  protected:
    virtual const char* Title() const = 0;
    virtual bool HasStatus() const { return false; }
    // Called by ShowLoaded() once creative_ and showing_ are set and before the opening event is
    // queued, so an override may use the creative's parts and network_.
    virtual void Opened() {}

    void Load(const AdRequest& request) {
        if (ended_ || !network_) return;
        if (!network_->Record(kind_, adUnitId_, request)) return;
        // A new load replaces the ad loaded before, which is not shown any more.
        loading_ = true;
        loaded_ = false;
        const bool fills = network_->fill(kind_);
        const uint64_t load = ++loadGeneration_;
        network_->Post(this, network_->latencySeconds, [this, load, fills] {
            if (load != loadGeneration_) return;
            loading_ = false;
            // Set before the event, so a handler that shows the ad straight away finds it loaded.
            loaded_ = fills;
            if (!fills) {
                Debug::Log(std::string("ad failed ") + AdKindName(kind_) + " unit=" + adUnitId_ + ": " +
                           kNoFill);
                // The event belongs to the template parameter's class, whose members are not found
                // by plain name; hence this->.
                this->onAdFailedToLoad.Invoke({kNoFill});
                return;
            }
            Debug::Log(std::string("ad loaded ") + AdKindName(kind_) + " unit=" + adUnitId_);
            this->onAdLoaded.Invoke();
        });
    }

    void ShowLoaded() {
        if (ended_ || !network_) return;
        // A new ad can finish loading while the earlier one is on show. Returning before loaded_
        // is cleared keeps that new ad for a later Show().
        if (showing_) {
            Debug::Log(std::string("ad ") + AdKindName(kind_) + " is already showing");
            return;
        }
        if (!loaded_) {
            Debug::Log(std::string("ad ") + AdKindName(kind_) + " unit=" + adUnitId_ +
                       " is not loaded; nothing shown");
            return;
        }
        loaded_ = false;  // an ad is shown once
        showing_ = true;
        const std::string name = kind_ == AdKind::Rewarded ? "adRewarded" : "adInterstitial";
        creative_ = AdCreatives::BuildFullScreen(network_->Overlay(), name, Title(), adUnitId_, HasStatus());
        creative_.close->onClick.AddListener([this] { Close(); });
        creative_.visit->onClick.AddListener([this] { Visit(); });
        // A full-screen ad is the topmost thing: the back key closes it as its
        // close control does (for a video before its reward, an early close),
        // and nothing of the app behind it sees the key.
        ReleaseBackKey();
        backKeyInput_ = &network_->engine_.input();
        backKey_ = backKeyInput_->AddBackKeyHandler([this] {
            Close();
            return true;
        });
        Debug::Log(std::string("ad shown ") + AdKindName(kind_) + " unit=" + adUnitId_);
        Opened();
        network_->Post(this, 0, [this] { this->onAdOpening.Invoke(); });
    }

    // Reached from the close control and from the back key. The key is released before the check,
    // so no registration is left behind even when no ad is showing.
    void Close() {
        ReleaseBackKey();
        if (!showing_ || !network_) return;
        // A second close in the same frame stops at the check above, so one showing queues one
        // onAdClosed.
        showing_ = false;
        DestroyCreative(creative_.root);
        creative_ = {};
        Debug::Log(std::string("ad closed ") + AdKindName(kind_) + " unit=" + adUnitId_);
        network_->Post(this, 0, [this] { this->onAdClosed.Invoke(); });
    }

    // The ad stays on the screen and, for a video, the countdown goes on; each tap queues its own
    // leaving event.
    void Visit() {
        if (!showing_ || !network_) return;
        Debug::Log(std::string("ad visit ") + AdKindName(kind_) + " unit=" + adUnitId_);
        network_->Post(this, 0, [this] { this->onAdLeavingApplication.Invoke(); });
    }

    void End() {
        ReleaseBackKey();
        if (ended_) return;
        ended_ = true;
        showing_ = false;
        DestroyCreative(creative_.root);
        creative_ = {};
        // Drops whatever is still queued, including an onAdClosed from a close just before. Ending
        // an ad this way queues none of its own.
        if (network_) network_->DropPending(this);
    }

    SimulatedAdNetwork* network_;
    AdKind kind_;
    std::string adUnitId_;
    bool loading_ = false;
    bool loaded_ = false;
    bool showing_ = false;
    bool ended_ = false;
    uint64_t loadGeneration_ = 0;
    AdCreatives::FullScreenParts creative_;

  private:
    // May be called at any time and repeatedly: after the first call the input pointer is null and
    // nothing is removed. It holds the input directly, so it needs no network_.
    void ReleaseBackKey() {
        if (backKeyInput_) backKeyInput_->RemoveBackKeyHandler(backKey_);
        backKeyInput_ = nullptr;
        backKey_ = -1;
    }

    InputState* backKeyInput_ = nullptr;
    int backKey_ = -1;
};

class SimulatedAdNetwork::Interstitial : public FullScreenAd<InterstitialAd> {
  public:
    Interstitial(SimulatedAdNetwork* network, std::string adUnitId)
        : FullScreenAd(network, AdKind::Interstitial, std::move(adUnitId)) {}
    ~Interstitial() override { Destroy(); }

    void LoadAd(const AdRequest& request) override { Load(request); }
    void Show() override { ShowLoaded(); }
    void Destroy() override {
        if (ended_) return;
        SimulatedAdNetwork* network = network_;
        End();
        // Without this the network's destructor, OverlayGone() and Describe() would reach a freed
        // object through the list.
        if (network) std::erase(network->interstitials_, this);
        network_ = nullptr;
    }

  protected:
    const char* Title() const override { return "Interstitial test ad"; }
};

class SimulatedAdNetwork::Rewarded : public FullScreenAd<RewardBasedVideoAd> {
  public:
    explicit Rewarded(SimulatedAdNetwork* network) : FullScreenAd(network, AdKind::Rewarded, "") {}
    // The network owns this object and calls NetworkGone() in its destructor before freeing it, so
    // End() finds no network here and leaves the queue alone.
    ~Rewarded() override { End(); }

    void LoadAd(const AdRequest& request, const std::string& adUnitId) override {
        // One instance serves every unit: each load names the unit it asks for.
        adUnitId_ = adUnitId;
        Load(request);
    }
    void Show() override { ShowLoaded(); }

    // The countdown of the video on the game clock; the reward when it reaches zero.
    void Tick(double now) {
        // An early close clears showing_, which stops the countdown without a reward;
        // rewardGranted_ limits each showing to one.
        if (!showing_ || rewardGranted_ || !network_) return;
        const double left = SimulatedAdNetwork::kRewardSeconds - (now - shownAt_);
        // The small slack absorbs rounding in the clock. With 4.2 s left the text says 5 s; with
        // 3.0000000001 s left it says 3 s, where a bare ceil would say 4.
        if (left > 1e-9) {
            if (creative_.status)
                creative_.status->text =
                    "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-9))) + " s";
            return;
        }
        rewardGranted_ = true;
        if (creative_.status) creative_.status->text = "Reward earned";
        Debug::Log("ad reward rewarded unit=" + adUnitId_);
        // Raised directly from the frame's turn and not queued. A close that follows queues its
        // event for a later frame, so handlers hear of the reward before the close.
        onAdRewarded.Invoke(Reward{"reward", 1});
    }

    nlohmann::json Describe() const {
        nlohmann::json j = FullScreenAd::Describe();
        // Left out when no video is on show, because the flag then still holds the result of the
        // last one.
        if (showing_) j["rewardGranted"] = rewardGranted_;
        return j;
    }

  protected:
    const char* Title() const override { return "Rewarded video test ad"; }
    bool HasStatus() const override { return true; }
    void Opened() override {
        shownAt_ = network_->Now();
        // The one instance is shown again and again, so each showing must start its countdown and
        // its reward afresh.
        rewardGranted_ = false;
        if (creative_.status)
            creative_.status->text =
                "Reward in " + std::to_string(static_cast<int>(SimulatedAdNetwork::kRewardSeconds)) + " s";
    }

  private:
    double shownAt_ = 0;
    bool rewardGranted_ = false;
};

// ---- the network -----------------------------------------------------------------------

SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine)
    : engine_(engine), rewarded_(std::make_unique<Rewarded>(this)) {
    SceneDump::SetSection(engine_, "ads", [this] { return Describe(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    // The section's function captures this object, so it is taken away before anything it reads is
    // torn down.
    SceneDump::SetSection(engine_, "ads", nullptr);
    // Callers own these ads and may keep them longer than the network; from here on they answer
    // calls by doing nothing.
    for (Banner* b : banners_) b->NetworkGone();
    for (Interstitial* i : interstitials_) i->NetworkGone();
    banners_.clear();
    interstitials_.clear();
    pending_.clear();
    // Must come before the overlay is destroyed: the component's OnDestroy() would otherwise call
    // OverlayGone() on a network half torn down.
    if (pump_) pump_->owner = nullptr;
    if (overlay_) Destroy(overlay_);
    rewarded_->NetworkGone();
}

bool SimulatedAdNetwork::active() const {
    const RuntimePlatform p = engine_.application().platform;
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

std::unique_ptr<BannerView> SimulatedAdNetwork::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                                 AdPosition position) {
    auto banner = std::make_unique<Banner>(this, adUnitId, size, position);
    // The caller gets ownership and the list only a plain pointer, which stays valid because the
    // banner's destructor removes it. Interstitials are kept the same way.
    banners_.push_back(banner.get());
    return banner;
}

std::unique_ptr<InterstitialAd> SimulatedAdNetwork::CreateInterstitial(const std::string& adUnitId) {
    auto interstitial = std::make_unique<Interstitial>(this, adUnitId);
    interstitials_.push_back(interstitial.get());
    return interstitial;
}

RewardBasedVideoAd& SimulatedAdNetwork::RewardBasedVideo() {
    // Made in the constructor and owned here, so the reference must not be used after the network
    // is destroyed.
    return *rewarded_;
}

int SimulatedAdNetwork::SmartBannerHeight(float dpi, int screenHeight) {
    // Density buckets of 160 dpi, a half going to the even neighbour; a base height of 32,
    // 50 or 90 units by the screen's height in those units; a tenth more as a margin.
    const int d = static_cast<int>(std::nearbyint(dpi / 160.0f));
    int base = 90;
    if (screenHeight <= 400 * d)
        base = 32;
    else if (screenHeight <= 720 * d)
        base = 50;
    // For example, 320 dpi gives d = 2; a screen 1280 pixels high is above 800 and within 1440, so
    // the base is 50 and the height 50 * 2 * 1.1 = 110 pixels. At 240 dpi, 1.5 also rounds to 2.
    // At 80 dpi or less d is 0, and so is the height.
    return static_cast<int>(static_cast<float>(base * d) * 1.1f);
}

double SimulatedAdNetwork::Now() const {
    return engine_.time().time;
}

void SimulatedAdNetwork::Post(const void* owner, double delay, std::function<void()> fn) {
    Overlay();  // the overlay's turn each frame delivers it
    // The frame number keeps an entry from being delivered in the frame it was posted, even with a
    // delay of 0.
    pending_.push_back({nextPendingId_++, owner, engine_.time().frameCount, Now() + delay, std::move(fn)});
}

void SimulatedAdNetwork::DropPending(const void* owner) {
    // Owners are compared as bare addresses, so an ad must pass the same this pointer here as to
    // Post(); one converted to another base class could differ and match nothing.
    std::erase_if(pending_, [owner](const Pending& p) { return p.owner == owner; });
}

bool SimulatedAdNetwork::Record(AdKind kind, const std::string& adUnitId, const AdRequest& request,
                                const char* note) {
    if (!active()) {
        Debug::Log(std::string("No ad network on this platform; the ") + AdKindName(kind) + " request for " +
                   adUnitId + " is dropped");
        return false;
    }
    const std::string extras = request.Describe();
    Debug::Log(std::string("ad request ") + AdKindName(kind) + " unit=" + adUnitId +
               (extras.empty() ? "" : " " + extras) + note);
    // Only the latest request of each kind is kept, for the scene dump; banner refreshes replace
    // it and are counted as well.
    last_[Index(kind)] = RequestRecord{adUnitId, request, Now()};
    ++count_[Index(kind)];
    return true;
}

GameObject* SimulatedAdNetwork::Overlay() {
    // Also true after OverlayGone(), so the next request or layout makes a fresh root with its own
    // canvas and per-frame component.
    if (!overlay_) {
        overlay_ = engine_.CreateRoot(kOverlayName);
        overlay_->AddComponent<Canvas>();
        pump_ = overlay_->AddComponent<AdOverlay>(this);
    }
    return overlay_;
}

void SimulatedAdNetwork::Tick() {
    // Read once for the whole turn: entries that handlers post meanwhile carry this frame's number
    // and wait for the next, so the loop comes to an end.
    const int64_t frame = engine_.time().frameCount;
    const double now = Now();
    // One at a time, earliest first: a handler may destroy an ad whose events are due too.
    for (;;) {
        auto due = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->postedFrame >= frame || it->due > now + 1e-9) continue;
            // Strictly earlier, so among entries due at the same time the one posted first wins,
            // which keeps an ad's events in order.
            if (due == pending_.end() || it->due < due->due) due = it;
        }
        if (due == pending_.end()) break;
        // Moved out and erased before it runs: the handler may post or drop entries, which could
        // invalidate the iterator or destroy the function during its own call.
        std::function<void()> fn = std::move(due->fn);
        pending_.erase(due);
        Engine::Guard("ad event", fn);
    }
    // Runs before the banner list is copied below, since a reward handler may create or destroy
    // banners.
    rewarded_->Tick(now);
    // The screen may have turned: banners keep their pixel size.
    for (Banner* b : std::vector<Banner*>(banners_)) b->Layout();
}

void SimulatedAdNetwork::OverlayGone() {
    // The screens the ads were shown over are going with it; answers still on their way are
    // dropped with them, as their requesters are being destroyed too.
    overlay_ = nullptr;
    // Called from the component's own OnDestroy(), so both pointers are only forgotten here;
    // destroying the root is already under way.
    pump_ = nullptr;
    pending_.clear();
    for (Banner* b : banners_) b->OverlayGone();
    for (Interstitial* i : interstitials_) i->OverlayGone();
    rewarded_->OverlayGone();
}

nlohmann::json SimulatedAdNetwork::Describe() const {
    nlohmann::json banners = nlohmann::json::array();
    for (const Banner* b : banners_) banners.push_back(b->Describe());
    nlohmann::json interstitials = nlohmann::json::array();
    for (const Interstitial* i : interstitials_) interstitials.push_back(i->Describe());
    nlohmann::json last = nlohmann::json::object();
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded}) {
        const auto& r = last_[Index(kind)];
        // A kind not asked for yet is dumped as null, which tells it from a request without
        // extras.
        last[AdKindName(kind)] = r ? nlohmann::json{{"adUnitId", r->adUnitId},
                                                    {"extras", RequestJson(r->request)},
                                                    {"time", r->time}}
                                   : nlohmann::json();
    }
    return {{"active", active()},
            {"latencySeconds", latencySeconds},
            {"fill",
             {{"banner", fill(AdKind::Banner)},
              {"interstitial", fill(AdKind::Interstitial)},
              {"rewarded", fill(AdKind::Rewarded)}}},
            {"banners", std::move(banners)},
            {"interstitials", std::move(interstitials)},
            {"rewarded", rewarded_->Describe()},
            {"lastRequests", std::move(last)}};
}

}  // namespace engine
