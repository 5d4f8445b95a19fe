#pragma once

#include <functional>
#include <memory>
#include <string>

#include "localisation/Keys.h"
#include "platform/ads/RewardedVideoClient.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"

class UnlockEditor;

namespace engine {
class GameObject;
class RewardBasedVideoAd;
class Text;
}  // namespace engine

// The unlock flow: part of the catalogue starts out locked, and one success
// unlocks every part of every layer for good, either by a rewarded video when
// the ad network has one ready or otherwise by winning the memory mini-game.
//
// The component prepares a video in the background, keeps the unlock panel's
// line in step with whether one is ready, starts the video or the mini-game
// when the user confirms, and applies the result. Its own scene object holds
// the editor's unlock button: it is hidden at start when nothing is locked and
// after a success. The app has one rewarded-video instance, which the extra
// slots share: whether a video is ready reaches both, but only a video shown
// from the unlock panel unlocks, or reopens the panel when closed early.
//
// Scene references are plain pointers set before the component starts; any of
// them may be null, and the steps that need one are skipped.
class UnlockController : public engine::ComponentOf<UnlockController>, public engine::RewardedVideoListener {
  public:
    // Seconds from the start to Init: the catalogue load has decided by then
    // what is locked.
    static constexpr float kInitDelay = 1.0f;

    UnlockController() = default;
    // Holds subscriptions to the app's one video: one per editor screen, never on a template.
    UnlockController(const UnlockController&) = delete;
    ~UnlockController() override;

    // Scene references and settings, in the order of the flow's design.
    UnlockEditor* Layers = nullptr;
    // The unlock button on the editor screen, and its caption.
    engine::GameObject* Button = nullptr;
    engine::Text* ButtonText = nullptr;
    // The panel the editor opens for a locked part, and its line that tells how
    // the unlock will happen.
    engine::GameObject* UnlockPanel = nullptr;
    engine::Text* UnlockText = nullptr;
    // The panel's confirm button: hidden while it would start nothing (no
    // video is ready and the memory game cannot be dealt).
    engine::GameObject* ConfirmButton = nullptr;
    // The memory game's root: activating it deals a game.
    engine::GameObject* MiniGame = nullptr;
    // Whether the memory game can deal a full field (the scene asks the game);
    // unset, a game root is taken to be enough.
    std::function<bool()> GameCanDeal;
    engine::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    // Ad unit identifiers (account settings); taken from the platform's when it has them.
    std::string ANDROIDrewardId;
    std::string IOSrewardId;
    bool successUnlock = false;

    // Whether this program runs on Windows: the authoring environment unlocks
    // everything at start only there (a test may pretend).
    bool windowsHost = kWindowsHost;
    static constexpr bool kWindowsHost =
#if defined(_WIN32)
        true;
#else
        false;
#endif
    // Whether everything is unlocked at start: in the engine's authoring
    // environment on a Windows desktop, never on a device.
    static bool UnlocksAtStart(engine::RuntimePlatform platform, bool windowsHost);

    // The panel's confirm button: a loaded video is shown, otherwise the mini-game starts.
    void StartUnlockProcess();
    // A reward, leaving the app through the ad, or a won game.
    void OnSuccessUnlock();
    // A video closed without a reward, or a lost game: the panel opens again.
    void OnFailUnlock();

    // Whether Init has run (tests wait for it).
    bool initialised() const {
        return initialised_;
    }

  protected:
    void Start() override;

  private:
    void Init();
    // The panel offers the game, or says that nothing can unlock right now
    // when the game has too few pictures for its field.
    void SwitchToGame();
    bool GameReady() const;
    void SwitchToRewarded();
    void RequestRewardBasedVideo();

    void HandleRewardBasedVideoLoaded() override;
    void HandleRewardBasedVideoFailedToLoad() override;
    void HandleRewardBasedVideoOpened() override;
    void HandleRewardBasedVideoRewarded() override;
    void HandleRewardBasedVideoLeftApplication() override;
    void HandleRewardBasedVideoClosed() override;
    // The reward of the video on screen, applied once however many of its
    // events grant it (the reward and leaving the app may both come).
    void GrantReward();

    void SetText(engine::Text* widget, Keys key);

    // This feature's place at the shared video, held for the life of the
    // component so that no event reaches it after it is gone.
    std::unique_ptr<engine::RewardedVideoClient> rewardedVideo;
    // Set by the first reward of a shown video, cleared when the next one opens.
    bool rewardGranted = false;
    bool initialised_ = false;
};
