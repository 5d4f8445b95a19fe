#pragma once

// The unlock flow, the memory game and the extra slots on the editor screen
// as the program builds it, with a rewarded video that the test drives: it
// decides when a video is loaded and fires the video's events itself, as the
// network would during a frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/EditorScene.h"
#include "editor/Layers.h"
#include "files/MenuController.h"
#include "files/SlotsUnlocker.h"
#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/services/FileStore.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "support/AssetFolder.h"
#include "support/FakeShare.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"
#include "unlock/MemoryGameCard.h"
#include "unlock/MemoryGameController.h"
#include "unlock/UnlockController.h"

namespace unlocktest {

// The app's one rewarded video: loads are written down, `loaded` is the test's to set.
class FakeRewardedVideo : public engine::RewardBasedVideoAd {
  public:
    struct Request {
        engine::AdRequest request;
        std::string unit;
    };
    // Only records the call: `loaded` stays as it was and no event fires, so a test can look at
    // the state between request and answer for as long as it likes.
    void LoadAd(const engine::AdRequest& request, const std::string& unit) override {
        requests.push_back({request, unit});
    }
    bool IsLoaded() const override { return loaded; }
    // Uses up the video, so IsLoaded is false until the test sets `loaded` again. The call is
    // counted even if nothing was loaded.
    void Show() override {
        ++shows;
        loaded = false;
    }

    std::vector<Request> requests;
    bool loaded = false;
    int shows = 0;
};

// The editor screen's banner and interstitials, which never fill.
class EmptyBanner : public engine::BannerView {
  public:
    void LoadAd(const engine::AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
    float GetHeightInPixels() const override { return 0; }
    float GetWidthInPixels() const override { return 0; }
};
class EmptyInterstitial : public engine::InterstitialAd {
  public:
    void LoadAd(const engine::AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
    void Destroy() override {}
};

class FakeAdNetwork : public engine::AdNetwork {
  public:
    std::unique_ptr<engine::BannerView> CreateBannerView(const std::string&, engine::AdSize,
                                                         engine::AdPosition) override {
        return std::make_unique<EmptyBanner>();
    }
    std::unique_ptr<engine::InterstitialAd> CreateInterstitial(const std::string&) override {
        return std::make_unique<EmptyInterstitial>();
    }
    engine::RewardBasedVideoAd& RewardBasedVideo() override { return *video; }

    std::unique_ptr<FakeRewardedVideo> video = std::make_unique<FakeRewardedVideo>();
};

// Stands in for the editor where the memory game offers its interstitial.
class InterstitialCounter : public UnlockEditor {
  public:
    int16_t NewContent() const override { return -1; }
    void UnlockAll() override {}
    void ShowInterstitial() override { ++shown; }
    int shown = 0;
};

class UnlockTest : public ::testing::Test {
  protected:
    // Sixteen cards make eight pairs. With one face to a pair, a deal leaves two of the ten faces
    // unused.
    static constexpr int kCards = 16;
    static constexpr int kFaces = 10;
    // Parts made for each type, and the stored count at which AllUnlocked takes a type as
    // complete.
    static constexpr int kParts = 6;
    static constexpr int64_t kStartUtc = 1'700'000'000;

    void SetUp() override {
        testsupport::BeginTest();
        assets.Text("Localization/strings-en.xml",
                    "<resources>"
                    "<string name=\"unlockall\">Unlock all</string>"
                    "<string name=\"unlocknew\">Unlock new</string>"
                    "<string name=\"unlockads\">By video</string>"
                    "<string name=\"unlockgame\">By game</string>"
                    "<string name=\"unlocklater\">Nothing now</string>"
                    "<string name=\"unlocksuccess\">Unlocked</string>"
                    "<string name=\"unlockfail\">Not unlocked</string>"
                    "<string name=\"getmoreslotslocked\">Later</string>"
                    "<string name=\"getmoreslots\">More slots</string>"
                    "<string name=\"moreslotsin\">Slots in {0}</string>"
                    "<string name=\"getmoreslotserror\">Watch to the end</string>"
                    "<string name=\"getmoreslotscompleted\">Two more</string>"
                    "<string name=\"emptyslot\">Empty</string>"
                    "<string name=\"avatarsaved\">Avatar saved</string>"
                    "<string name=\"avatarloaded\">Avatar loaded</string>"
                    "</resources>");
        assets.Text("xml/avatar.xml",
                    "<parts><l file='background' z='0'/><l file='hair' z='30'/>"
                    "<l file='glasses' z='40' nullable='true'/></parts>");
        for (const char* t : {"background", "hair", "glasses"}) assets.Parts(t, kParts);
        engine.time().utcSource = [this] { return utcNow; };
    }
    void TearDown() override {
        engine.Clear();
        host.reset();
        testsupport::EndTest();
    }

    // A new case of a table: everything as before the first start, the data folder emptied.
    void Fresh() {
        // Leaves `host` null, so the next Start takes its first-launch path and does not save the
        // old settings into the emptied folder.
        TearDown();
        host.reset();
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(data.path(), ec))
            std::filesystem::remove_all(entry.path(), ec);
        network.video = std::make_unique<FakeRewardedVideo>();
        share.toasts.clear();
        windowsHost = false;
        engine.application().platform = engine::RuntimePlatform::Desktop;
        utcNow = kStartUtc;
        SetUp();
    }
    // Settings stored before the next start.
    void Store(const std::vector<std::pair<std::string, int>>& values) {
        // Writes the same file that Start opens, through an object of its own. Call it before the
        // first Start or after Fresh, since a relaunch first saves the running `settings` to that
        // file.
        engine::Settings before(data.path() / "settings.bin");
        for (const auto& [key, value] : values) before.SetInt(key, value);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on. The same holds for the other helpers that assert.
        ASSERT_TRUE(before.Save());
    }

    // Starts the editor with the flow, the game and the extra slots, on the
    // data folder of the last start: a second call is the next launch.
    void Start() {
        if (host) {
            engine.Clear();
            settings->Save();
            // A new process, a new rewarded-video instance.
            network.video = std::make_unique<FakeRewardedVideo>();
        }
        store = std::make_unique<engine::ResourceStore>(assets.path());
        settings = std::make_unique<engine::Settings>(data.path() / "settings.bin");
        files = std::make_unique<engine::FileStore>(data.path());
        engine::Platform& platform = engine::Platform::Get();
        platform.resources = store.get();
        platform.settings = settings.get();
        platform.files = files.get();
        platform.share = &share;
        platform.ads = &network;
        platform.adUnits = &units;
        engine.application().persistentDataPath = data.path().string();
        Local::ResetInstance();
        host = std::make_unique<engine::HeadlessHost>(engine, 1080, 1920, /*render=*/false);
        scene = BuildEditorScene(engine);
        TakeFlow();
        Step();
    }

    // Starts and lets the flow's Init run.
    void StartAndInit() {
        Start();
        // The extra 0.05 s is three frames of 1/60 s, a margin past the delay.
        StepSeconds(UnlockController::kInitDelay + 0.05);
        ASSERT_TRUE(unlock->initialised());
    }

    // Needs a host, so call it only after Start.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) host->Step();
    }
    // Frames of 1/60 s until `seconds` of game time have passed.
    void StepSeconds(double seconds) {
        // Time moves in whole frames, so the wait may run over by part of one. The 1e-9 below
        // keeps rounding from adding a frame when the summed steps land a hair short of the
        // target.
        const double until = engine.time().time + seconds;
        while (engine.time().time < until - 1e-9) host->Step();
    }

    FakeRewardedVideo& video() { return *network.video; }
    // The network's answer to the load on its way: a video is ready.
    void VideoReady() {
        video().loaded = true;
        video().onAdLoaded.Invoke();
    }
    // A ready video shown by the unlock panel's confirm button, or by the more-slots
    // button, and its opening event.
    void ShowFromPanel() {
        VideoReady();
        unlock->StartUnlockProcess();
        ASSERT_FALSE(video().loaded) << "the panel did not show the video";
        video().onAdOpening.Invoke();
    }
    void ShowFromSlots() {
        VideoReady();
        slotsUnlocker->OnClick();
        ASSERT_FALSE(video().loaded) << "the more-slots button did not show the video";
        video().onAdOpening.Invoke();
    }
    Layers& editor() { return *scene.layers; }
    bool AllUnlocked() {
        for (const char* t : {"background", "hair", "glasses"})
            if (settings->GetInt(std::string("unlocks-") + t, 0) != kParts) return false;
        return true;
    }
    MemoryGameCard& Card(int k) { return *game->GameField[static_cast<size_t>(k)]; }
    bool OnField(int k) { return Card(k).gameObject()->activeSelf(); }
    // The field index of the other card with the same face.
    int PartnerOf(int k) {
        for (int j = 0; j < kCards; ++j)
            if (j != k && Card(j).face() == Card(k).face()) return j;
        return -1;
    }
    // Shows the game and plays through the deal and the memorising phase.
    void OpenGameAndWaitForPlay() {
        miniGame->SetActive(true);
        for (int i = 0; i < 60 * 10 && !game->gameStarted; ++i) Step();
        ASSERT_TRUE(game->gameStarted);
    }
    // Taps a card through its button, then lets the 0.1 s comparison pass.
    void TapAndSettle(int k) {
        Card(k).Button->onClick.Invoke();
        StepSeconds(MemoryGameController::kCompareSeconds + 0.02);
    }
    void ClearPairsLeaving(int pairsLeft) {
        int left = kCards / 2;
        for (int k = 0; k < kCards && left > pairsLeft; ++k) {
            if (!OnField(k)) continue;
            const int partner = PartnerOf(k);
            TapAndSettle(k);
            TapAndSettle(partner);
            --left;
        }
    }

    testsupport::AssetFolder assets;
    testsupport::TempDir data{"unlock"};
    testsupport::FakeShare share;
    FakeAdNetwork network;
    engine::AdUnitIds units;
    std::unique_ptr<engine::ResourceStore> store;
    std::unique_ptr<engine::Settings> settings;
    std::unique_ptr<engine::FileStore> files;
    engine::Engine engine;
    std::unique_ptr<engine::HeadlessHost> host;
    EditorScene scene;
    // Stepping frames does not move this clock; a test sets it to let wall time pass.
    int64_t utcNow = kStartUtc;
    // Set before Start: the program runs on Windows.
    bool windowsHost = false;

    // The scene of the flow.
    InterstitialCounter interstitials;
    // The pointers below are not owned here. BuildFlow sets them anew on each Start, so a copy
    // kept by a test is stale after a relaunch.
    engine::GameObject* unlockPanel = nullptr;
    engine::GameObject* unlockButton = nullptr;
    engine::Text* buttonText = nullptr;
    engine::Text* unlockText = nullptr;
    engine::GameObject* miniGame = nullptr;
    engine::Text* timer = nullptr;
    UnlockController* unlock = nullptr;
    MemoryGameController* game = nullptr;
    std::vector<engine::SpritePtr> faces;
    MenuController* menu = nullptr;
    engine::GameObject* slots = nullptr;
    SlotsUnlocker* slotsUnlocker = nullptr;
    engine::Button* moreSlots = nullptr;
    engine::Text* moreSlotsText = nullptr;

  private:
    // The flow's objects as the editor screen has them; the game deals the
    // test's faces and offers its interstitial to the counter.
    void TakeFlow() {
        unlockPanel = scene.UnlockPanel;
        unlockText = unlockPanel->Find("UnlockText")->GetComponent<engine::Text>();
        unlock = scene.unlockController;
        unlock->windowsHost = windowsHost;
        unlockButton = unlock->Button;
        buttonText = unlock->ButtonText;
        miniGame = scene.MiniGame;
        game = scene.memoryGame;
        timer = game->Timer;
        faces.clear();
        for (int i = 0; i < kFaces; ++i) {
            auto texture = std::make_shared<engine::Texture2D>(2, 2);
            faces.push_back(engine::Sprite::FromTexture(texture, "face" + std::to_string(i)));
        }
        game->Sprites = faces;
        game->Layers = &interstitials;
        menu = scene.menuController;
        slots = menu->saveLoadSlots;
        slotsUnlocker = scene.slotsUnlocker;
        moreSlots = slotsUnlocker->MoreSlots;
        moreSlotsText = slotsUnlocker->MoreSlotsText;
    }
};

}  // namespace unlocktest
