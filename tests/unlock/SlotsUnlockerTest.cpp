// Extra save slots for a rewarded video: the button's states, the cooldown on
// the UTC clock across a restart, one grant per video, and the shared video
// instance, whose shown videos belong to the feature that showed them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/SlotsUnlocker.h"
#include "unlock/UnlockFixture.h"

namespace {

using unlocktest::UnlockTest;

class SlotsUnlockerTest : public UnlockTest {
  protected:
    // A video is ready, as the network says after a load.
    void VideoLoaded() {
        video().loaded = true;
        video().onAdLoaded.Invoke();
        StepSeconds(0.05);
    }
    // A video shown by the more-slots button and watched to its reward.
    void Reward() {
        ShowFromSlots();
        video().onAdRewarded.Invoke({"reward", 1});
    }
    // Moves the UTC clock, then lets a physics step check the cooldown.
    void At(int64_t utc) {
        utcNow = utc;
        StepSeconds(0.05);
    }
    int Toasts(const std::string& text) const {
        return static_cast<int>(std::count(share.toasts.begin(), share.toasts.end(), text));
    }
};

TEST_F(SlotsUnlockerTest, AtAFirstLaunchTheButtonUnlocksAsSoonAsAVideoIsReady) {
    Start();
    EXPECT_EQ(moreSlotsText->text, "Later");
    EXPECT_FALSE(moreSlots->interactable);
    ASSERT_EQ(video().requests.size(), 1u);
    EXPECT_EQ(video().requests[0].unit, units.ANDROIDrewardId);
    // Pressed without a video, it does nothing.
    slotsUnlocker->OnClick();
    EXPECT_EQ(video().shows, 0);

    VideoLoaded();
    EXPECT_EQ(moreSlotsText->text, "More slots");
    EXPECT_TRUE(moreSlots->interactable);
    slotsUnlocker->OnClick();
    EXPECT_EQ(video().shows, 1);
    EXPECT_FALSE(settings->HasKey(SlotsUnlocker::kLastRewardedTimeKey));
}

TEST_F(SlotsUnlockerTest, ARewardAddsTwoSlotsAndCountsTheMinuteDown) {
    StartAndInit();
    VideoLoaded();
    const int64_t t = kStartUtc + 5;
    utcNow = t;
    Reward();
    EXPECT_EQ(menu->SlotsCount(), 12);
    EXPECT_EQ(settings->GetInt(MenuController::kSlotsCountKey), 12);
    EXPECT_EQ(slots->childCount(), 12u);
    EXPECT_EQ(settings->GetInt(SlotsUnlocker::kLastRewardedTimeKey), static_cast<int>(t));
    EXPECT_EQ(Toasts("Two more"), 1);
    EXPECT_FALSE(moreSlots->interactable);
    EXPECT_EQ(moreSlotsText->text, "Later");

    // With the next video ready the caption counts the minute down, 1:00 to
    // 0:00, saying what it counts ...
    VideoLoaded();
    for (int64_t s = 0; s <= 60; ++s) {
        At(t + s);
        const int left = static_cast<int>(60 - s);
        const std::string time =
            std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") + std::to_string(left % 60);
        EXPECT_EQ(moreSlotsText->text, "Slots in " + time) << "at T + " << s;
        EXPECT_FALSE(moreSlots->interactable);
    }
    // ... and the button unlocks a second later.
    At(t + 61);
    EXPECT_EQ(moreSlotsText->text, "More slots");
    EXPECT_TRUE(moreSlots->interactable);
}

TEST_F(SlotsUnlockerTest, ARestartInsideTheCooldownKeepsTheButtonLocked) {
    StartAndInit();
    const int64_t t = kStartUtc;
    Reward();
    ASSERT_EQ(menu->SlotsCount(), 12);

    utcNow = t + 30;
    Start();
    EXPECT_EQ(slots->childCount(), 12u);
    VideoLoaded();
    EXPECT_EQ(moreSlotsText->text, "Slots in 0:30");
    EXPECT_FALSE(moreSlots->interactable);
    At(t + 60);
    EXPECT_FALSE(moreSlots->interactable);
    At(t + 61);
    EXPECT_TRUE(moreSlots->interactable);
}

TEST_F(SlotsUnlockerTest, OneVideoGrantsOnceWhateverItsEventsSay) {
    for (bool rewardFirst : {true, false}) {
        SCOPED_TRACE(rewardFirst ? "reward, then leaving" : "leaving, then reward");
        Fresh();
        StartAndInit();
        ShowFromSlots();
        if (rewardFirst) video().onAdRewarded.Invoke({"reward", 1});
        video().onAdLeavingApplication.Invoke();
        utcNow += 3;
        if (!rewardFirst) video().onAdRewarded.Invoke({"reward", 1});
        video().onAdClosed.Invoke();
        EXPECT_EQ(menu->SlotsCount(), 12);
        EXPECT_EQ(Toasts("Two more"), 1);
        EXPECT_EQ(settings->GetInt(SlotsUnlocker::kLastRewardedTimeKey), static_cast<int>(kStartUtc))
            << "the cooldown runs from the grant";
        EXPECT_EQ(Toasts("Watch to the end"), 0);

        // The next video grants again.
        utcNow += 100;
        Reward();
        EXPECT_EQ(menu->SlotsCount(), 14);
    }
}

TEST_F(SlotsUnlockerTest, AnEarlyCloseIsTheShowersAndARewardIsEveryones) {
    struct Case {
        const char* name;
        bool fromSlots;
        bool rewarded;
        int slots;
        bool unlocked;
        bool panel;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        // Closed early: only the feature that showed the video says so.
        {"slots, closed early", true, false, 10, false, false, {"Watch to the end"}},
        {"unlock panel, closed early", false, false, 10, false, true, {"Not unlocked"}},
        // Watched: the reward is both features', the one it was watched for told first.
        {"slots, watched", true, true, 12, true, false, {"Two more"}},
        {"unlock panel, watched", false, true, 12, true, false, {"Unlocked", "Two more"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartAndInit();
        if (c.fromSlots) {
            ShowFromSlots();
        } else {
            unlockPanel->SetActive(true);
            ShowFromPanel();
        }
        // Whoever showed it, the ready video is used up for both.
        EXPECT_FALSE(moreSlots->interactable);
        EXPECT_EQ(unlockText->text, "By game");
        if (c.rewarded) video().onAdRewarded.Invoke({"reward", 1});
        video().onAdClosed.Invoke();
        EXPECT_EQ(menu->SlotsCount(), c.slots);
        EXPECT_EQ(settings->HasKey(SlotsUnlocker::kLastRewardedTimeKey), c.slots > 10);
        EXPECT_EQ(AllUnlocked(), c.unlocked);
        EXPECT_EQ(unlockPanel->activeSelf(), c.panel);
        EXPECT_EQ(share.toasts, c.toasts);
        // The next video is offered by both again.
        VideoReady();
        StepSeconds(0.05);
        EXPECT_EQ(unlockText->text, "By video");
        EXPECT_EQ(moreSlots->interactable, c.slots == 10);
    }
}

TEST_F(SlotsUnlockerTest, ARewardStoredInTheFutureWaitsNoLongerThanOneCooldown) {
    // The device clock was set back a day after the last reward.
    Store({{SlotsUnlocker::kLastRewardedTimeKey, static_cast<int>(kStartUtc + 86400)}});
    Start();
    VideoLoaded();
    EXPECT_EQ(moreSlotsText->text, "Slots in 1:00");
    At(kStartUtc + 61);
    EXPECT_TRUE(moreSlots->interactable);
}

}  // namespace
