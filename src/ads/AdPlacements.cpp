#include "ads/AdPlacements.h"

#include <utility>

#include "ads/OfflineAds.h"
#include "platform/Platform.h"
#include "platform/ads/AdConsent.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/services/Settings.h"

namespace {

engine::AdRequest Request() {
    // Made afresh for every load, so that a consent answer given since applies.
    if (!engine::Platform::Get().settings) return engine::AdRequestBuilder().Build();
    return engine::MakeAdRequest(engine::Platform::Prefs());
}

}  // namespace

AdPlacements::AdPlacements(Editor editor) : editor_(std::move(editor)) {}

// The subscriptions go before the ad objects they listen to.
AdPlacements::~AdPlacements() {
    bannerEvents_.clear();
    interstitialEvents_.clear();
}

bool AdPlacements::NetworkAdsAct() {
    const engine::RuntimePlatform p = engine::Application::platform();
    return (p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer) &&
           engine::Platform::Get().ads != nullptr;
}

engine::AdPosition AdPlacements::GetAdPosition(engine::Vector2 screen) {
    return screen.x > screen.y ? engine::AdPosition::BottomLeft : engine::AdPosition::Bottom;
}

engine::AdPosition AdPlacements::GetAdPosition() const {
    return GetAdPosition(editor_.screenSize ? editor_.screenSize() : engine::Vector2{0, 0});
}

bool AdPlacements::MenuShown() const {
    return (editor_.menuShown && editor_.menuShown()) || QuestionShown();
}

bool AdPlacements::QuestionShown() const {
    return editor_.questionShown && editor_.questionShown();
}

bool AdPlacements::HeldBack() const {
    return !onlineShowed && startShowAdsTime < kNever;
}

int AdPlacements::HouseBannerHeight() const {
    const int pixels = editor_.bannerHeight ? editor_.bannerHeight() : 0;
    const float scale = editor_.canvasScale ? editor_.canvasScale() : 1;
    return static_cast<int>(static_cast<float>(pixels) / (scale > 0 ? scale : 1));
}

void AdPlacements::ShowHouseBanner() {
    // Even a failed load leaves the strip empty under a question: the house
    // banner comes when the answer starts the ads again.
    if (QuestionShown()) return;
    OfflineAds* house = editor_.offlineAds ? editor_.offlineAds() : nullptr;
    if (house) house->ShowBanner(HouseBannerHeight(), static_cast<int32_t>(GetAdPosition()));
}

void AdPlacements::StartAds() {
    const bool startedBefore = startAds;
    const bool answerChanged = startAds && startedGeneration_ != engine::ConsentGeneration();
    startAds = true;
    startedGeneration_ = engine::ConsentGeneration();
    if (!NetworkAdsAct()) return;
    if (answerChanged) {
        // The banner and the interstitial were asked for with the old answer.
        ForgetInterstitial();
        RestartBanner();
        RequestInterstitial();
        return;
    }
    RequestBanner(GetAdPosition());
    RequestInterstitial();
    // The same answer given again (the question asked from the menu): the
    // banner that was on show takes the strip back at once, while the view
    // loads again.
    if (startedBefore) ShowBanner();
}

void AdPlacements::RequestBanner(engine::AdPosition position) {
    // The house banner holds the strip at once, menu or not, on every platform.
    if (useOfflineAds) ShowHouseBanner();
    if (!NetworkAdsAct()) return;
    // A second start of the ads loads the same view again: one banner view per screen size.
    if (!bannerView) {
        bannerView = engine::Platform::Ads().CreateBannerView(editor_.bannerId ? editor_.bannerId() : "",
                                                              engine::AdSize::SmartBanner(), position);
        bannerEvents_.push_back(bannerView->onAdFailedToLoad.Subscribe(
            [this](const engine::AdFailedToLoadEventArgs&) { HandleOnAdFailedToLoad(); }));
        bannerEvents_.push_back(bannerView->onAdOpening.Subscribe([this] { HandleOnAdOpening(); }));
        bannerEvents_.push_back(bannerView->onAdLoaded.Subscribe([this] { HandleOnAdLoaded(); }));
    }
    bannerRetry_.Cancel();
    bannerView->LoadAd(Request());
}

void AdPlacements::ShowBanner() {
    if (MenuShown()) return;
    if (useOfflineAds) {
        ShowHouseBanner();
        return;
    }
    // A first network banner waits for its reveal, whoever asks for the strip meanwhile.
    if (NetworkAdsAct() && bannerView && !HeldBack()) bannerView->Show();
}

void AdPlacements::HideBanner() {
    if (useOfflineAds) {
        if (OfflineAds* house = editor_.offlineAds ? editor_.offlineAds() : nullptr) house->HideBanner();
        return;
    }
    if (NetworkAdsAct() && bannerView) bannerView->Hide();
}

void AdPlacements::HandleOnAdFailedToLoad() {
    bannerRetry_.Failed(engine::Time::timeAsDouble());
    if (bannerView) bannerView->Hide();
    useOfflineAds = true;
    // The strip is never left empty, so the house banner comes back even under the menu.
    ShowHouseBanner();
}

void AdPlacements::HandleOnAdLoaded() {
    bannerRetry_.Succeeded();
    useOfflineAds = false;
    if (OfflineAds* house = editor_.offlineAds ? editor_.offlineAds() : nullptr) house->HideBanner();
    const float now = engine::Time::time();
    if (hideOfflineAdsTime > now) {
        // The first load since this banner view was made: held back for a moment.
        offlineHided = false;
        onlineShowed = false;
        hideOfflineAdsTime = now + kHideOfflineAfter;
        startShowAdsTime = now + kShowOnlineAfter;
        if (bannerView) bannerView->Hide();
    }
    if (editor_.SetOffsetMin) editor_.SetOffsetMin();
    if (MenuShown()) {
        HideBanner();
    } else if (bannerView && !HeldBack()) {
        // A later load of a view that a failed load had hidden: the house banner has just
        // gone, so the network banner must take the strip rather than leave it empty.
        bannerView->Show();
    }
}

void AdPlacements::HandleOnAdOpening() {
    if (MenuShown()) HideBanner();
}

void AdPlacements::AdTimers() {
    if (!startAds) return;
    const float now = engine::Time::time();
    // A load that failed in the meantime gave the strip back to the house banner: the
    // moments are passed over then, so that neither banner leaves it empty or doubled.
    if (!offlineHided && now >= hideOfflineAdsTime) {
        offlineHided = true;
        if (!useOfflineAds)
            if (OfflineAds* house = editor_.offlineAds ? editor_.offlineAds() : nullptr) house->HideBanner();
    }
    if (!onlineShowed && now >= startShowAdsTime && bannerView) {
        onlineShowed = true;
        // Under an open menu the banner waits for the menu to close, which shows it.
        if (!useOfflineAds && !MenuShown()) bannerView->Show();
    }
    // The house banner keeps the strip meanwhile; the view loads again as it is.
    if (bannerView && bannerRetry_.Due(now)) {
        bannerRetry_.Cancel();
        bannerView->LoadAd(Request());
    }
    if (interstitial && interstitialRetry_.Due(now)) RequestInterstitial();
}

void AdPlacements::ForgetBannerView() {
    bannerEvents_.clear();
    bannerRetry_.Succeeded();
    if (!bannerView) return;
    bannerView->Hide();
    bannerView->Destroy();
    bannerView.reset();
}

void AdPlacements::RestartBanner() {
    if (!startAds) return;
    ForgetBannerView();
    useOfflineAds = true;
    hideOfflineAdsTime = kNever;
    startShowAdsTime = kNever;
    RequestBanner(GetAdPosition());
    if (MenuShown()) HideBanner();
}

float AdPlacements::StripHeightPixels(float computed) const {
    if (bannerView && !useOfflineAds) return bannerView->GetHeightInPixels();
    return computed;
}

void AdPlacements::RequestInterstitial() {
    if (!NetworkAdsAct()) return;
    if (!interstitial) {
        interstitial = engine::Platform::Ads().CreateInterstitial(
            editor_.interstitialId ? editor_.interstitialId() : "");
        interstitialEvents_.push_back(
            interstitial->onAdLoaded.Subscribe([this] { interstitialRetry_.Succeeded(); }));
        interstitialEvents_.push_back(
            interstitial->onAdFailedToLoad.Subscribe([this](const engine::AdFailedToLoadEventArgs&) {
                interstitialRetry_.Failed(engine::Time::timeAsDouble());
            }));
    }
    interstitialRetry_.Cancel();
    interstitial->LoadAd(Request());
}

void AdPlacements::ForgetInterstitial() {
    interstitialEvents_.clear();
    interstitialRetry_.Succeeded();
    if (!interstitial) return;
    interstitial->Destroy();
    interstitial.reset();
}

void AdPlacements::ShowInterstitial() {
    // Nothing before the ads are started: no interstitial exists then.
    if (!NetworkAdsAct() || !interstitial) return;
    if (interstitial->IsLoaded()) interstitial->Show();
    RequestInterstitial();
}
