// The unlock flow: its start, its wording, the video's events, the choice
// between a video and the game, the consent extra of its requests, and the
// unlock that lasts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UnlockFixture.h"

namespace {

using unlocktest::UnlockTest;

// Adds nothing to the shared fixture; a type of its own gives these tests a suite name apart from
// the memory game's.
class UnlockControllerTest : public UnlockTest {};

TEST_F(UnlockControllerTest, InitWordsTheButtonByWhatIsLockedAndAlwaysPreparesAVideo) {
    struct Case {
        const char* name;
        // Unlock counters stored before the start (none: a first start).
        std::vector<std::pair<std::string, int>> counters;
        int hasNewContent;
        const char* caption;  // null: no button
    };
    const Case cases[] = {
        {"first start", {}, 0, "Unlock all"},
        {"new parts", {{"background", 6}, {"hair", 3}, {"glasses", 6}}, 1, "Unlock new"},
        {"nothing locked", {{"background", 6}, {"hair", 6}, {"glasses", 6}}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        std::vector<std::pair<std::string, int>> counters;
        for (const auto& [title, count] : c.counters) counters.push_back({"unlocks-" + title, count});
        Store(counters);
        Start();
        // Nothing shows before Init, a second after the start.
        StepSeconds(0.9);
        EXPECT_FALSE(unlockButton->activeSelf());
        EXPECT_EQ(video().requests.size(), 1u) << "the extra slots ask at their start";
        StepSeconds(0.2);
        ASSERT_TRUE(unlock->initialised());
        EXPECT_EQ(editor().HasNewContent, c.hasNewContent);
        EXPECT_EQ(unlockButton->activeSelf(), c.caption != nullptr);
        EXPECT_EQ(unlock->gameObject()->activeSelf(), c.caption != nullptr);
        if (c.caption) {
            EXPECT_EQ(buttonText->text, c.caption);
        }
        EXPECT_EQ(unlockText->text, "By game");
        // Whatever is locked, the flow wants a video: the one already on its way
        // serves both features, through one subscription to the instance.
        ASSERT_EQ(video().requests.size(), 1u);
        EXPECT_EQ(video().requests.back().unit, units.ANDROIDrewardId);
        EXPECT_EQ(video().onAdLoaded.handlerCount(), 1u);
        EXPECT_EQ(video().onAdLeavingApplication.handlerCount(), 1u);
        VideoReady();
        EXPECT_EQ(unlockText->text, "By video");
        EXPECT_FALSE(AllUnlocked() && c.hasNewContent >= 0);
    }
}

TEST_F(UnlockControllerTest, TheVideosEventsDriveTheWordingAndTheUnlock) {
    using Fire = std::function<void()>;
    const Fire loaded = [this] { VideoReady(); };
    const Fire failed = [this] { video().onAdFailedToLoad.Invoke({"No fill"}); };
    const Fire shown = [this] { ShowFromPanel(); };
    const Fire rewarded = [this] { video().onAdRewarded.Invoke({"reward", 1}); };
    const Fire left = [this] { video().onAdLeavingApplication.Invoke(); };
    const Fire closed = [this] { video().onAdClosed.Invoke(); };
    struct Case {
        const char* name;
        std::vector<Fire> events;
        const char* line;
        bool unlocked;
        bool panel;
        std::vector<std::string> toasts;
        // New requests after the events: one per used-up video, however many events ask.
        size_t requests;
    };
    const Case cases[] = {
        {"loaded", {loaded}, "By video", false, false, {}, 0},
        {"failed to load", {loaded, failed}, "By game", false, false, {}, 0},
        {"shown, opening", {shown}, "By game", false, false, {}, 0},
        {"rewarded", {shown, rewarded}, "By game", true, false, {}, 1},
        {"left the app", {shown, left}, "By game", true, false, {}, 1},
        {"closed without a reward", {shown, closed}, "By game", false, true, {"Not unlocked"}, 1},
        {"closed after the reward",
         {shown, rewarded, closed},
         "By game",
         true,
         false,
         {"Unlocked", "Two more"},
         1},
        {"rewarded and left",
         {shown, rewarded, left, closed},
         "By game",
         true,
         false,
         {"Unlocked", "Two more"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        StartAndInit();
        const size_t before = video().requests.size();
        for (const Fire& f : c.events) f();
        EXPECT_EQ(unlockText->text, c.line);
        EXPECT_EQ(AllUnlocked(), c.unlocked);
        EXPECT_EQ(unlock->successUnlock, c.unlocked);
        // After a success the button goes; its holder is the flow's own object.
        EXPECT_EQ(unlock->gameObject()->activeSelf(), !c.unlocked);
        EXPECT_EQ(unlockPanel->activeSelf(), c.panel);
        // A video watched to unlock says so first; its reward adds the extra
        // slots too, told once the video has closed.
        EXPECT_EQ(share.toasts, c.toasts);
        EXPECT_EQ(video().requests.size() - before, c.requests);
    }
}

TEST_F(UnlockControllerTest, OneVideoUnlocksOnceWhetherRewardedOrLeftFirst) {
    for (bool rewardFirst : {true, false}) {
        SCOPED_TRACE(rewardFirst ? "reward, then leaving" : "leaving, then reward");
        Fresh();
        StartAndInit();
        ShowFromPanel();
        if (rewardFirst)
            video().onAdRewarded.Invoke({"reward", 1});
        else
            video().onAdLeavingApplication.Invoke();
        ASSERT_TRUE(AllUnlocked());
        // A second grant of the same video would store every counter again.
        settings->SetInt("unlocks-hair", 1);
        if (rewardFirst)
            video().onAdLeavingApplication.Invoke();
        else
            video().onAdRewarded.Invoke({"reward", 1});
        EXPECT_EQ(settings->GetInt("unlocks-hair"), 1);
        video().onAdClosed.Invoke();

        // The next video is a video of its own.
        ShowFromPanel();
        video().onAdRewarded.Invoke({"reward", 1});
        EXPECT_EQ(settings->GetInt("unlocks-hair"), kParts);
    }
}

TEST_F(UnlockControllerTest, ConfirmingShowsALoadedVideoAndOtherwiseTheGame) {
    StartAndInit();
    unlockPanel->SetActive(true);
    // The flag and the event are set apart: the event changes the wording, the flag decides what
    // confirming opens.
    video().loaded = true;
    video().onAdLoaded.Invoke();
    EXPECT_EQ(unlockText->text, "By video");
    unlock->StartUnlockProcess();
    EXPECT_FALSE(unlockPanel->activeSelf());
    EXPECT_EQ(video().shows, 1);
    EXPECT_FALSE(miniGame->activeSelf());

    // The wording only informs: the flow asks the network itself.
    unlockPanel->SetActive(true);
    video().onAdLoaded.Invoke();
    // The first show used the video up, so the event just fired announces one that is not there.
    // The line may say "By video", yet confirming has to open the game.
    ASSERT_FALSE(video().loaded);
    unlock->StartUnlockProcess();
    EXPECT_EQ(video().shows, 1);
    EXPECT_TRUE(miniGame->activeSelf());
    EXPECT_FALSE(unlockPanel->activeSelf());
}

TEST_F(UnlockControllerTest, AGameWithTooFewDifferentPicturesIsNeverOffered) {
    struct Case {
        const char* name;
        std::vector<int> pool;  // indices into the fixture's faces
        bool game;
    };
    const Case cases[] = {
        {"seven pictures", {0, 1, 2, 3, 4, 5, 6}, false},
        {"sixteen entries, seven different", {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 6, 6}, false},
        {"eight pictures", {0, 1, 2, 3, 4, 5, 6, 7}, true},
    };
    StartAndInit();
    engine::GameObject* confirm = unlockPanel->CreateChild("unlockConfirm");
    unlock->ConfirmButton = confirm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->Sprites.clear();
        for (int i : c.pool) game->Sprites.push_back(faces[static_cast<size_t>(i)]);
        // No video: the failed load words the panel by what the game can do.
        video().onAdFailedToLoad.Invoke({"no fill"});
        EXPECT_EQ(unlockText->text, c.game ? "By game" : "Nothing now");
        EXPECT_EQ(confirm->activeSelf(), c.game);
        unlockPanel->SetActive(true);
        share.toasts.clear();
        unlock->StartUnlockProcess();
        Step(2);
        EXPECT_EQ(miniGame->activeSelf(), c.game);
        EXPECT_EQ(unlockPanel->activeSelf(), !c.game) << "the panel stays, saying why";
        EXPECT_TRUE(share.toasts.empty());
        miniGame->SetActive(false);
        // A ready video is offered whatever the game can do.
        video().loaded = true;
        video().onAdLoaded.Invoke();
        EXPECT_EQ(unlockText->text, "By video");
        EXPECT_TRUE(confirm->activeSelf());
        video().loaded = false;
    }
    // Started all the same, the game deals nothing and closes without an outcome.
    game->Sprites.resize(7);
    miniGame->SetActive(true);
    Step(2);
    EXPECT_FALSE(miniGame->activeSelf());
    EXPECT_FALSE(AllUnlocked());
}

TEST_F(UnlockControllerTest, AVideoLoadedBeforeInitIsOfferedAtOnce) {
    // Loaded in an earlier screen of the run: nothing more is asked for.
    video().loaded = true;
    Start();
    StepSeconds(1.1);
    EXPECT_EQ(unlockText->text, "By video");
    EXPECT_TRUE(video().requests.empty());
}

TEST_F(UnlockControllerTest, EveryRequestCarriesTheConsentAnswer) {
    struct Case {
        const char* name;
        int npa;  // -2: not stored
        bool extra;
    };
    for (const Case& c :
         {Case{"never asked", -2, false}, Case{"personalised", 0, false}, Case{"refused", 1, true},
          Case{"stored -1", -1, false}, Case{"stored 2", 2, false}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.npa != -2) Store({{"NPA", c.npa}});
        StartAndInit();
        ShowFromPanel();
        video().onAdRewarded.Invoke({"reward", 1});
        video().onAdClosed.Invoke();
        ASSERT_EQ(video().requests.size(), 2u) << "at the start and for the next video";
        for (const auto& r : video().requests) {
            EXPECT_EQ(r.request.HasExtra("npa"), c.extra);
            if (c.extra) {
                EXPECT_EQ(r.request.Extra("npa"), "1");
            }
            EXPECT_EQ(r.request.extras().size(), c.extra ? 1u : 0u);
        }
    }
}

TEST_F(UnlockControllerTest, AnUnlockHoldsAfterARestart) {
    StartAndInit();
    ShowFromPanel();
    video().onAdRewarded.Invoke({"reward", 1});
    ASSERT_TRUE(AllUnlocked());

    StartAndInit();
    EXPECT_TRUE(AllUnlocked());
    EXPECT_EQ(editor().HasNewContent, -1);
    EXPECT_FALSE(unlockButton->activeSelf());
    EXPECT_FALSE(unlock->gameObject()->activeSelf());
    EXPECT_FALSE(unlock->successUnlock) << "a new run has not unlocked anything yet";
}

// Only the editor on Windows unlocks. The second row changes just the host and the last two just
// the platform, so each condition is shown to be needed.
TEST_F(UnlockControllerTest, TheAuthoringEnvironmentUnlocksEverythingOnlyOnWindows) {
    struct Case {
        engine::RuntimePlatform platform;
        bool windows;
        bool unlocked;
    };
    for (const Case& c : {Case{engine::RuntimePlatform::Editor, true, true},
                          Case{engine::RuntimePlatform::Editor, false, false},
                          Case{engine::RuntimePlatform::Desktop, true, false},
                          Case{engine::RuntimePlatform::Android, true, false}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.platform)) + (c.windows ? " on Windows" : ""));
        // The rule is checked first as a plain function, then through a whole start with the same
        // two values.
        EXPECT_EQ(UnlockController::UnlocksAtStart(c.platform, c.windows), c.unlocked);
        Fresh();
        // Both values are set after Fresh() and before the start, so that they are in place when
        // the flow decides.
        engine.application().platform = c.platform;
        windowsHost = c.windows;
        StartAndInit();
        EXPECT_EQ(AllUnlocked(), c.unlocked);
        // The unlock at the start must not come by way of a video.
        EXPECT_EQ(video().shows, 0);
    }
    // This build runs on the platform it was made for.
    EXPECT_EQ(UnlockController::kWindowsHost, MenuController::kWindowsHost);
}

}  // namespace
