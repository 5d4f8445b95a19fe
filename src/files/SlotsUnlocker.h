#pragma once

#include <memory>
#include <string>

#include "localisation/Keys.h"
#include "platform/ads/RewardedVideoClient.h"
#include "platform/engine/Component.h"

class MenuController;
class SlotMenuEditor;

namespace engine {
class Button;
class RewardBasedVideoAd;
class Text;
}  // namespace engine

// Extra save slots for a rewarded video: the more-slots button of the save and
// load window is enabled while a video is ready and the cooldown since the
// last reward has run out; a reward adds two slots through the slot menu and
// locks the button for a minute, its caption counting the seconds down. The
// time of the last reward is kept in the settings store against the UTC clock,
// so a restart does not shorten the wait.
//
// The app has one rewarded-video instance, which the unlock flow shares:
// whether a video is ready reaches both, but only a video shown from this
// button grants slots, or tells the user to watch to the end when closed early.
//
// Lives on an object that is active from the start of the editor screen, so
// that its subscriptions and first request do not wait for the window.
class SlotsUnlocker : public engine::ComponentOf<SlotsUnlocker>, public engine::RewardedVideoListener {
  public:
    // Seconds from one reward to the next offer.
    static constexpr int kCooldownSeconds = 60;
    static constexpr const char* kLastRewardedTimeKey = "LastRewardedTime";

    SlotsUnlocker() = default;
    // Holds subscriptions to the app's one video: never on a template.
    SlotsUnlocker(const SlotsUnlocker&) = delete;
    ~SlotsUnlocker() override;

    // Scene references.
    engine::Button* MoreSlots = nullptr;
    engine::Text* MoreSlotsText = nullptr;
    // The editor; not used here.
    SlotMenuEditor* Layers = nullptr;
    ::MenuController* MenuController = nullptr;

    // The more-slots button: shows the loaded video, if there is one.
    void OnClick();
    // The cooldown check's verdict: the button offers the slots.
    void UnlockButton();

    int lastRewarded() const { return lastRewardedTime; }
    bool rewardReceived() const { return RewardReceived; }

  protected:
    void Start() override;
    void FixedUpdate() override;

  private:
    void LockButton();
    void RequestRewardBasedVideo();
    // Whole seconds since 1970-01-01 00:00:00 UTC.
    int UnixTime() const;

    void HandleRewardBasedVideoLoaded() override;
    void HandleRewardBasedVideoFailedToLoad() override;
    void HandleRewardBasedVideoOpened() override;
    void HandleRewardBasedVideoRewarded() override;
    void HandleRewardBasedVideoLeftApplication() override;
    void HandleRewardBasedVideoClosed() override;

    void SetCaption(Keys key);

    engine::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    std::string ANDROIDrewardId;
    std::string IOSrewardId;
    // Whether the video shown last has granted its reward.
    bool RewardReceived = false;
    int lastRewardedTime = 0;
    bool startUnlockTimer = false;
    // The seconds the caption shows; -1 while it shows no countdown. The
    // countdown is written again only when its second changes, not every step.
    int shownSeconds_ = -1;
    std::unique_ptr<engine::RewardedVideoClient> rewardedVideo;
};
