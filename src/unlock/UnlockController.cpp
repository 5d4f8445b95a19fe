#include "unlock/UnlockController.h"

#include <exception>

#include "localisation/Local.h"
#include "localisation/Toast.h"
#include "platform/Platform.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/ads/RewardedVideoClient.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Text.h"
#include "unlock/UnlockEditor.h"

UnlockController::~UnlockController() = default;

bool UnlockController::UnlocksAtStart(engine::RuntimePlatform platform, bool windowsHost) {
    return platform == engine::RuntimePlatform::Editor && windowsHost;
}

void UnlockController::Start() {
    // The panel may open before Init (a locked part tapped in the first
    // second): it offers the game until a video is known to be ready. Init
    // looks at whether the game can be dealt, which reads its pictures.
    SetText(UnlockText, Keys::unlockgame);
    Invoke([this] { Init(); }, kInitDelay);
}

void UnlockController::Init() {
    initialised_ = true;
    SwitchToGame();
    const int16_t hasNewContent = Layers ? Layers->NewContent() : int16_t{-1};
    if (hasNewContent < 0) {
        // Nothing is locked: no button. The video is still prepared and its
        // events still heard, since the extra slots share it.
        gameObject()->SetActive(false);
    } else {
        if (Button) Button->SetActive(true);
        SetText(ButtonText, hasNewContent != 0 ? Keys::unlocknew : Keys::unlockall);
    }

    engine::Platform& platform = engine::Platform::Get();
    if (platform.adUnits) {
        if (ANDROIDrewardId.empty()) ANDROIDrewardId = platform.adUnits->ANDROIDrewardId;
        if (IOSrewardId.empty()) IOSrewardId = platform.adUnits->IOSrewardId;
    }
    rewardBasedVideo = platform.ads ? &platform.ads->RewardBasedVideo() : nullptr;
    engine::Engine* e = gameObject()->engine();
    if (rewardBasedVideo && e) {
        rewardedVideo = std::make_unique<engine::RewardedVideoClient>(*rewardBasedVideo, *e, *this);
        RequestRewardBasedVideo();
        if (rewardedVideo->IsLoaded()) SwitchToRewarded();
    } else {
        engine::Debug::Log("No ad network: the unlock panel offers the memory game");
    }

    if (e && UnlocksAtStart(e->application().platform, windowsHost)) OnSuccessUnlock();
}

void UnlockController::SwitchToGame() {
    const bool game = GameReady();
    SetText(UnlockText, game ? Keys::unlockgame : Keys::unlocklater);
    if (ConfirmButton) ConfirmButton->SetActive(game);
}

void UnlockController::SwitchToRewarded() {
    SetText(UnlockText, Keys::unlockads);
    if (ConfirmButton) ConfirmButton->SetActive(true);
}

bool UnlockController::GameReady() const {
    return MiniGame && (!GameCanDeal || GameCanDeal());
}

void UnlockController::RequestRewardBasedVideo() {
    // The shared loader makes the request afresh, with the consent answer, once
    // the question has one.
    if (rewardedVideo) rewardedVideo->Request(ANDROIDrewardId);
}

// ================================================================ the unlock

void UnlockController::StartUnlockProcess() {
    if (UnlockPanel) UnlockPanel->SetActive(false);
    if (rewardedVideo && rewardedVideo->Show()) return;
    if (!GameReady()) {
        // Nothing to start: the panel stays and says so, rather than a game of
        // a few cards that would unlock everything.
        engine::Debug::LogWarning("The unlock panel has no video ready and no memory game to deal");
        SwitchToGame();
        if (UnlockPanel) UnlockPanel->SetActive(true);
        return;
    }
    MiniGame->SetActive(true);
}

void UnlockController::OnSuccessUnlock() {
    successUnlock = true;
    if (Layers) Layers->UnlockAll();
    gameObject()->SetActive(false);
}

void UnlockController::OnFailUnlock() {
    if (UnlockPanel) {
        UnlockPanel->SetActive(true);
        // A video shown from another window may have ended: the panel must be
        // the one on top, or the retry it offers could not be seen.
        UnlockPanel->SetAsLastSibling();
    }
    ShowLocalisedToast(Keys::unlockfail);
}

// ================================================================ video events

void UnlockController::HandleRewardBasedVideoLoaded() {
    SwitchToRewarded();
}

void UnlockController::HandleRewardBasedVideoFailedToLoad() {
    SwitchToGame();
}

void UnlockController::HandleRewardBasedVideoOpened() {
    rewardGranted = false;
    // The loaded video is being used up.
    SwitchToGame();
}

void UnlockController::HandleRewardBasedVideoRewarded() {
    RequestRewardBasedVideo();
    GrantReward();
}

void UnlockController::HandleRewardBasedVideoLeftApplication() {
    // Following the ad out of the app counts as watching it.
    RequestRewardBasedVideo();
    GrantReward();
}

void UnlockController::HandleRewardBasedVideoClosed() {
    if (successUnlock) {
        ShowLocalisedToast(Keys::unlocksuccess);
    } else {
        SwitchToGame();
        OnFailUnlock();
    }
    RequestRewardBasedVideo();
}

void UnlockController::GrantReward() {
    if (rewardGranted) return;
    rewardGranted = true;
    OnSuccessUnlock();
}

// ================================================================ texts

void UnlockController::SetText(engine::Text* widget, Keys key) {
    if (!widget) return;
    // Without the text the widget keeps the one it had rather than going blank.
    if (auto text = Local::FindText(key)) widget->text = std::move(*text);
}
