/*
 * Drives one interstitial through a launch by means of a few shared flags. Start numbers the
 * launch and schedules Init, which sets the ads flag on even launches and makes the first request.
 * From then on Update does the follow-up work frame by frame: a request held back for consent, a
 * reload after a changed answer, a retry after a failure. A return from the background leads to
 * ShowInterstitial, which clears the flag.
 */
#include "ads/PostSplashController.h"

#include <limits>

#include "ads/AdPlacements.h"
#include "platform/Platform.h"
#include "platform/ads/AdConsent.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/services/Settings.h"

void PostSplashController::Awake() {
    if (const engine::AdUnitIds* units = engine::Platform::Get().adUnits) {
        ANDROIDinterstitialId = units->ANDROIDinterstitialId;
        IOSinterstitialId = units->IOSinterstitialId;
    }
}

void PostSplashController::Start() {
    // Init reads launchNumber, which is set further down; the delay lets it run after that.
    Invoke([this] { Init(); }, kInitDelay);
    if (!engine::Platform::Get().settings) {
        engine::Debug::LogWarning("No settings store: this launch is not counted");
        return;
    }
    engine::Settings& prefs = engine::Platform::Prefs();
    const int previous = prefs.GetInt(kLaunchNumberKey, 0);
    // A counter at the top of its range stays there: one more would overflow.
    launchNumber = previous < std::numeric_limits<int>::max() ? previous + 1 : previous;
    prefs.SetInt(kLaunchNumberKey, launchNumber);
    // On disk at once: a launch that ends in a crash still counts.
    prefs.Save();
}

void PostSplashController::Init() {
    // Launch 1 stops here and launch 2 goes on; an uncounted launch keeps number 0, which is even,
    // and goes on too.
    if (launchNumber % 2 != 0) return;
    ads = true;
    RequestInterstitial();
}

bool PostSplashController::ConsentPending() {
    return engine::ConsentPending(engine::Platform::Get().settings);
}

void PostSplashController::Update() {
    if (ConsentPending()) return;
    if (requestWaits) {
        requestWaits = false;
        RequestInterstitial();
        return;
    }
    // requestGeneration holds the consent count of the last request, so a difference means the
    // answer has changed since.
    if (interstitial && requestGeneration != engine::ConsentGeneration()) {
        // Loaded, or on its way, with the answer given before.
        interstitialEvents.clear();
        interstitial->Destroy();
        interstitial.reset();
        retry.Succeeded();
        if (ads) RequestInterstitial();
        return;
    }
    // Retried only while it may still be shown in this run.
    if (ads && retry.Due(engine::Time::timeAsDouble())) RequestInterstitial();
}

void PostSplashController::RequestInterstitial() {
    if (!AdPlacements::NetworkAdsAct()) return;
    if (ConsentPending()) {
        // A flag, not a queue: however many calls arrive while consent is pending, Update makes
        // one request for them.
        requestWaits = true;
        return;
    }
    // The object is kept for later loads, so its handlers are subscribed once, when it is created.
    if (!interstitial) {
        interstitial = engine::Platform::Ads().CreateInterstitial(ANDROIDinterstitialId);
        interstitialEvents.push_back(interstitial->onAdLoaded.Subscribe([this] { retry.Succeeded(); }));
        interstitialEvents.push_back(interstitial->onAdFailedToLoad.Subscribe(
            [this](const engine::AdFailedToLoadEventArgs&) { retry.Failed(engine::Time::timeAsDouble()); }));
    }
    retry.Cancel();
    requestGeneration = engine::ConsentGeneration();
    interstitial->LoadAd(engine::Platform::Get().settings ? engine::MakeAdRequest(engine::Platform::Prefs())
                                                          : engine::AdRequestBuilder().Build());
}

void PostSplashController::OnApplicationPause(bool paused) {
    if (paused) return;
    // A return at 30 seconds does nothing and leaves the flag set, so one at 50 seconds can still
    // show the ad.
    if (engine::Time::time() > kResumeAfter && ads) {
        if (LoadingScreen) LoadingScreen->SetActive(true);
        Invoke([this] { ShowInterstitial(); }, kLoadingSeconds);
    }
}

void PostSplashController::ShowInterstitial() {
    // A second return within the loading second must not show a second ad.
    if (!ads) return;
    // Spent even when nothing is loaded; this also ends the retries in Update.
    ads = false;
    if (LoadingScreen) LoadingScreen->SetActive(false);
    if (!AdPlacements::NetworkAdsAct() || !interstitial) return;
    if (interstitial->IsLoaded()) interstitial->Show();
    RequestInterstitial();
}
