/*
 * Offers a rewarded video, times the wait after each reward and keeps the button's caption in
 * step. Start reads the last reward time and wraps the shared ad in a client that reports its
 * events back to this object. The event handlers lock the button, grant the reward and request the
 * next video, while FixedUpdate alone decides when to unlock. The two sides meet in
 * startUnlockTimer and lastRewardedTime.
 */
#include "files/SlotsUnlocker.h"

#include <exception>

#include "files/MenuController.h"
#include "localisation/Local.h"
#include "localisation/Toast.h"
#include "platform/Platform.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/ads/RewardedVideoClient.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextSlot.h"
#include "platform/engine/Time.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Text.h"
#include "platform/services/Settings.h"

SlotsUnlocker::~SlotsUnlocker() = default;

void SlotsUnlocker::Start() {
    LockButton();
    engine::Platform& platform = engine::Platform::Get();
    // With nothing stored the time is 0, so the cooldown counts as long over and the first video
    // is offered at once.
    if (platform.settings) lastRewardedTime = platform.settings->GetInt(kLastRewardedTimeKey, 0);
    if (platform.adUnits) {
        ANDROIDrewardId = platform.adUnits->ANDROIDrewardId;
        IOSrewardId = platform.adUnits->IOSrewardId;
    }
    rewardBasedVideo = platform.ads ? &platform.ads->RewardBasedVideo() : nullptr;
    // Leaving here keeps rewardedVideo null, which FixedUpdate, OnClick and the request all check,
    // so the button stays locked.
    if (!rewardBasedVideo || !gameObject()->engine()) {
        engine::Debug::Log("No ad network: no extra slots are offered");
        return;
    }
    rewardedVideo =
        std::make_unique<engine::RewardedVideoClient>(*rewardBasedVideo, *gameObject()->engine(), *this);
    // A video that is already loaded needs no request; the flag is set just as the loaded event
    // would set it.
    if (!rewardedVideo->IsLoaded())
        RequestRewardBasedVideo();
    else
        startUnlockTimer = true;
}

void SlotsUnlocker::FixedUpdate() {
    const bool loaded = rewardedVideo && rewardedVideo->IsLoaded();
    if (!startUnlockTimer && !loaded) return;
    const int now = UnixTime();
    // A reward stored in the future (the device clock was set back) is no
    // reason to wait longer than one cooldown.
    if (lastRewardedTime > now) lastRewardedTime = now;
    // The comparison is strict: after a reward at 1000, second 1060 still shows "0:00" and the
    // button unlocks at 1061.
    if (lastRewardedTime + kCooldownSeconds < now) {
        UnlockButton();
        startUnlockTimer = false;
    } else if (loaded && MoreSlotsText) {
        // What the seconds count down to, as minutes and seconds ("0:42").
        const int left = lastRewardedTime + kCooldownSeconds - now;
        if (left == shownSeconds_) return;
        shownSeconds_ = left;
        // The seconds are padded to two digits: 60 gives "1:00" and 5 gives "0:05".
        const std::string time =
            std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") + std::to_string(left % 60);
        if (auto text = Local::FindText(Keys::moreslotsin))
            MoreSlotsText->text = engine::FillSlot(*text, time);
        else
            MoreSlotsText->text = time;
    }
}

void SlotsUnlocker::OnClick() {
    if (rewardedVideo) rewardedVideo->Show();
}

void SlotsUnlocker::LockButton() {
    SetCaption(Keys::getmoreslotslocked);
    if (MoreSlots) MoreSlots->interactable = false;
}

void SlotsUnlocker::UnlockButton() {
    SetCaption(Keys::getmoreslots);
    if (MoreSlots) MoreSlots->interactable = true;
}

void SlotsUnlocker::RequestRewardBasedVideo() {
    if (rewardedVideo) rewardedVideo->Request(ANDROIDrewardId);
}

int SlotsUnlocker::UnixTime() const {
    return static_cast<int>(engine::Time::UtcNowSeconds());
}

// ================================================================ video events

void SlotsUnlocker::HandleRewardBasedVideoLoaded() {
    // Only sets the flag; the next FixedUpdate unlocks the button if the cooldown is over.
    startUnlockTimer = true;
}

void SlotsUnlocker::HandleRewardBasedVideoFailedToLoad() {
    LockButton();
}

void SlotsUnlocker::HandleRewardBasedVideoOpened() {
    // Cleared for each video shown, or a second video in the same session would grant nothing.
    RewardReceived = false;
    LockButton();
}

void SlotsUnlocker::HandleRewardBasedVideoRewarded() {
    LockButton();
    // One shown video grants its slots once, however many of its events say so
    // (the reward and leaving the app may both come).
    if (!RewardReceived) {
        RewardReceived = true;
        if (MenuController) MenuController->UnlockMoreSlots();
        lastRewardedTime = UnixTime();
        if (engine::Settings* settings = engine::Platform::Get().settings) {
            settings->SetInt(kLastRewardedTimeKey, lastRewardedTime);
            settings->Save();
        }
        ShowLocalisedToast(Keys::getmoreslotscompleted);
    }
    // Runs for a repeated event too, as it stands outside the once-only block.
    RequestRewardBasedVideo();
}

void SlotsUnlocker::HandleRewardBasedVideoLeftApplication() {
    // Following the ad out of the app counts as watching it.
    HandleRewardBasedVideoRewarded();
}

void SlotsUnlocker::HandleRewardBasedVideoClosed() {
    if (!RewardReceived) ShowLocalisedToast(Keys::getmoreslotserror);
    RequestRewardBasedVideo();
}

// ================================================================ texts

void SlotsUnlocker::SetCaption(Keys key) {
    if (!MoreSlotsText) return;
    // Forgets the last second shown, so a countdown that resumes on that same second is still
    // written over this caption.
    shownSeconds_ = -1;
    if (auto text = Local::FindText(key)) MoreSlotsText->text = std::move(*text);
}
