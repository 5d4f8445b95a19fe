#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdEvent.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdRetry.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// Counts the launches and, on every second one, shows an interstitial when the
// app comes back from the background: at the first return after the first 40
// seconds of the run, behind a loading screen held for one second. Odd
// launches never show one, and an even launch shows at most one. Where the
// consent question still waits for its answer, the interstitial is requested
// only once it is answered, so that no request goes out before the consent; a
// changed answer throws the loaded one away and asks again. While one may
// still be shown, a failed load is tried again after a growing wait.
class PostSplashController : public engine::ComponentOf<PostSplashController> {
  public:
    static constexpr const char* kLaunchNumberKey = "launchNumber";
    // Seconds: Init after the start, the app time before a return counts, the loading screen.
    static constexpr float kInitDelay = 1.0f;
    static constexpr float kResumeAfter = 40.0f;
    static constexpr float kLoadingSeconds = 1.0f;

    PostSplashController() = default;
    // Never on a template, so never copied.
    PostSplashController(const PostSplashController&) = delete;

    // The full-screen loading screen shown before the interstitial.
    engine::GameObject* LoadingScreen = nullptr;
    // Ad unit identifiers (settings; only the Android one is read, on both phone platforms).
    std::string ANDROIDinterstitialId = engine::AdUnitIds{}.ANDROIDinterstitialId;
    std::string IOSinterstitialId = engine::AdUnitIds{}.IOSinterstitialId;
    // An interstitial may be shown at the next return from the background.
    bool ads = false;
    // The number of this launch, from 1.
    int32_t launchNumber = 0;
    std::unique_ptr<engine::InterstitialAd> interstitial;

    // Hides the loading screen and shows a loaded interstitial, once per run.
    void ShowInterstitial();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

  private:
    void Init();
    void RequestInterstitial();
    static bool ConsentPending();

    bool requestWaits = false;
    std::vector<engine::AdSubscription> interstitialEvents;
    engine::AdRetry retry;
    // The consent answer's count when the interstitial was last asked for.
    uint64_t requestGeneration = 0;
};
