#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Engine;
class RewardBasedVideoAd;

// What a feature does on the six events of the app's rewarded video; each does nothing
// unless the feature overrides it.
class RewardedVideoListener {
  public:
    virtual ~RewardedVideoListener() = default;
    virtual void HandleRewardBasedVideoLoaded() {}
    virtual void HandleRewardBasedVideoFailedToLoad() {}
    virtual void HandleRewardBasedVideoOpened() {}
    virtual void HandleRewardBasedVideoRewarded() {}
    virtual void HandleRewardBasedVideoLeftApplication() {}
    virtual void HandleRewardBasedVideoClosed() {}
};

// A feature's place at the app's one rewarded video (the unlock flow, the extra slots, and
// any later feature that offers a video). The features of one video share a single
// subscription to its six events and a single loader, which:
//   - keeps at most one load under way, and asks for none while a video is ready;
//   - sends no request while the consent question waits for its answer: a request asked
//     for meanwhile goes out once it is answered, with the answer;
//   - throws a ready video away and asks again when the answer changes, since it was asked
//     for with the old one;
//   - tries a failed load again after a growing wait (see AdRetry), at once when the
//     network comes back.
// The events that tell whether a video is ready (loaded, failed to load, opening: the
// ready video is being used up) reach every feature; what becomes of a shown video
// (rewarded, leaving the app, closed) reaches the feature that showed it, so a video
// closed early for extra slots never opens the unlock panel, and the other way round. A
// reward is every feature's: once the video has closed, the others hear it as rewarded,
// after the feature that showed it has told the user its own success.
class RewardedVideoClient {
  public:
    // The listener must outlive this object (a feature holds its own).
    RewardedVideoClient(RewardBasedVideoAd& video, Engine& engine, RewardedVideoListener& listener);
    ~RewardedVideoClient();
    RewardedVideoClient(const RewardedVideoClient&) = delete;
    RewardedVideoClient& operator=(const RewardedVideoClient&) = delete;

    // Asks for a video for this ad unit, unless one is ready or on its way, or a
    // failed load waits to be tried again.
    void Request(const std::string& adUnitId);
    // Whether a video is ready to show: loaded, and asked for with the current answer.
    bool IsLoaded() const;
    // Shows the ready video for this feature; false (and nothing shown) when none is ready.
    bool Show();

    // How many features share this video, and the failed loads in a row (tests read them).
    size_t sharedBy() const;
    int failuresInARow() const;

    class Hub;

  private:
    std::shared_ptr<Hub> hub_;
    uint64_t id_ = 0;
};

}  // namespace engine
