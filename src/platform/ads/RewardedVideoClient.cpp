#include "platform/ads/RewardedVideoClient.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Platform.h"
#include "platform/ads/AdConsent.h"
#include "platform/ads/AdEvent.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdRetry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

// The one subscriber to a rewarded-video instance, shared by the features that offer it.
// It lives as long as one of them does.
class RewardedVideoClient::Hub : public std::enable_shared_from_this<Hub> {
  public:
    // A video ready before this hub was made counts as asked for with the current answer.
    Hub(RewardBasedVideoAd& video, Engine& engine)
        : video_(video), engine_(engine), requestGeneration_(ConsentGeneration()) {}
    ~Hub() { engine_.RemovePoller(poller_); }
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    static std::shared_ptr<Hub> For(RewardBasedVideoAd& video, Engine& engine) {
        static std::vector<std::weak_ptr<Hub>> hubs;
        std::erase_if(hubs, [](const std::weak_ptr<Hub>& h) { return h.expired(); });
        for (const std::weak_ptr<Hub>& weak : hubs) {
            std::shared_ptr<Hub> hub = weak.lock();
            // A hub whose instance has gone is not reused, even for a new instance that
            // happens to take the old one's address.
            if (hub && &hub->video_ == &video && &hub->engine_ == &engine && hub->connected()) return hub;
        }
        auto hub = std::make_shared<Hub>(video, engine);
        hub->Subscribe();
        hubs.push_back(hub);
        return hub;
    }

    uint64_t Join(RewardedVideoListener& listener) {
        const uint64_t id = nextId_++;
        clients_.push_back({id, &listener});
        return id;
    }
    void Leave(uint64_t id) {
        std::erase_if(clients_, [id](const Client& c) { return c.id == id; });
        if (shower_ == id) shower_ = 0;
    }
    size_t clientCount() const { return clients_.size(); }
    int failures() const { return retry_.failures(); }

    bool IsLoaded() const { return !loading_ && video_.IsLoaded(); }

    void Request(const std::string& adUnitId) {
        unit_ = adUnitId;
        if (loading_ || IsLoaded()) return;
        if (ConsentPending(Platform::Get().settings)) {
            if (!waitingForConsent_)
                Debug::Log("ad rewarded video waits for the consent answer before it is asked for");
            waitingForConsent_ = true;
            return;
        }
        // A load failed a moment ago: the waiting retry asks, not every feature's start.
        if (retry_.waiting()) return;
        Load();
    }

    bool Show(uint64_t id) {
        if (!IsLoaded()) return false;
        shower_ = id;
        video_.Show();
        return true;
    }

  private:
    struct Client {
        uint64_t id;
        RewardedVideoListener* listener;
    };
    using Member = void (RewardedVideoListener::*)();

    bool connected() const {
        return !subscriptions_.empty() && std::all_of(subscriptions_.begin(), subscriptions_.end(),
                                                      [](const AdSubscription& s) { return s.connected(); });
    }

    void Subscribe() {
        subscriptions_.push_back(video_.onAdLoaded.Subscribe([this] { Loaded(); }));
        subscriptions_.push_back(
            video_.onAdFailedToLoad.Subscribe([this](const AdFailedToLoadEventArgs&) { FailedToLoad(); }));
        subscriptions_.push_back(video_.onAdOpening.Subscribe([this] {
            rewardEarned_ = false;
            ToAll(&RewardedVideoListener::HandleRewardBasedVideoOpened);
        }));
        subscriptions_.push_back(video_.onAdRewarded.Subscribe([this](const Reward&) {
            rewardEarned_ = true;
            ToShower(&RewardedVideoListener::HandleRewardBasedVideoRewarded);
        }));
        subscriptions_.push_back(video_.onAdClosed.Subscribe([this] {
            const uint64_t shower = shower_;
            ToShower(&RewardedVideoListener::HandleRewardBasedVideoClosed);
            shower_ = 0;
            // A watched video rewards every feature, as one video always has; the
            // others hear of it only now, so that the feature the user watched it
            // for tells its success first.
            if (rewardEarned_) {
                rewardEarned_ = false;
                ToOthers(shower, &RewardedVideoListener::HandleRewardBasedVideoRewarded);
            }
        }));
        subscriptions_.push_back(video_.onAdLeavingApplication.Subscribe([this] {
            rewardEarned_ = true;
            ToShower(&RewardedVideoListener::HandleRewardBasedVideoLeftApplication);
        }));
        std::weak_ptr<Hub> weak = weak_from_this();
        poller_ = engine_.AddPoller([weak] {
            if (auto hub = weak.lock()) hub->Poll();
        });
    }

    void Load() {
        waitingForConsent_ = false;
        loading_ = true;
        retry_.Cancel();
        requestGeneration_ = ConsentGeneration();
        const Settings* settings = Platform::Get().settings;
        video_.LoadAd(settings ? MakeAdRequest(*settings) : AdRequest{}, unit_);
    }

    void Poll() {
        if (ConsentPending(Platform::Get().settings)) return;
        if (waitingForConsent_) {
            Load();
            return;
        }
        if (requestGeneration_ != ConsentGeneration() && (loading_ || video_.IsLoaded())) {
            // The video on its way or ready was asked for with the earlier answer.
            const bool wasReady = IsLoaded();
            Debug::Log("ad rewarded video asked for again with the new consent answer");
            Load();
            if (wasReady) ToAll(&RewardedVideoListener::HandleRewardBasedVideoFailedToLoad);
            return;
        }
        if (!loading_ && retry_.Due(engine_.time().time)) Load();
    }

    void Loaded() {
        loading_ = false;
        retry_.Succeeded();
        ToAll(&RewardedVideoListener::HandleRewardBasedVideoLoaded);
    }

    void FailedToLoad() {
        loading_ = false;
        const double wait = retry_.Failed(engine_.time().time);
        Debug::Log("ad rewarded video is tried again in " + std::to_string(static_cast<int>(wait)) +
                   " s, or as soon as the network is back");
        ToAll(&RewardedVideoListener::HandleRewardBasedVideoFailedToLoad);
    }

    void ToAll(Member member) {
        std::vector<uint64_t> ids;
        for (const Client& c : clients_) ids.push_back(c.id);
        for (uint64_t id : ids) Call(id, member);
    }
    void ToShower(Member member) {
        if (shower_ != 0) Call(shower_, member);
    }
    void ToOthers(uint64_t shower, Member member) {
        std::vector<uint64_t> ids;
        for (const Client& c : clients_)
            if (c.id != shower) ids.push_back(c.id);
        for (uint64_t id : ids) Call(id, member);
    }
    // A handler may end another feature (or its own): each is looked up when its turn comes.
    void Call(uint64_t id, Member member) {
        auto it =
            std::find_if(clients_.begin(), clients_.end(), [id](const Client& c) { return c.id == id; });
        if (it == clients_.end()) return;
        RewardedVideoListener* listener = it->listener;
        Engine::Guard("rewarded video handler", [listener, member] { (listener->*member)(); });
    }

    RewardBasedVideoAd& video_;
    Engine& engine_;
    // The consent answer's count when the last request was made.
    uint64_t requestGeneration_;
    int poller_ = 0;
    std::vector<AdSubscription> subscriptions_;
    std::vector<Client> clients_;
    uint64_t nextId_ = 1;
    // The feature whose video is on show; 0 for none.
    uint64_t shower_ = 0;
    // The video on show has earned its reward (or the user followed it out of the app).
    bool rewardEarned_ = false;
    std::string unit_;
    bool loading_ = false;
    bool waitingForConsent_ = false;
    AdRetry retry_;
};

RewardedVideoClient::RewardedVideoClient(RewardBasedVideoAd& video, Engine& engine,
                                         RewardedVideoListener& listener)
    : hub_(Hub::For(video, engine)), id_(hub_->Join(listener)) {}

RewardedVideoClient::~RewardedVideoClient() {
    hub_->Leave(id_);
}

void RewardedVideoClient::Request(const std::string& adUnitId) {
    hub_->Request(adUnitId);
}

bool RewardedVideoClient::IsLoaded() const {
    return hub_->IsLoaded();
}

bool RewardedVideoClient::Show() {
    return hub_->Show(id_);
}

size_t RewardedVideoClient::sharedBy() const {
    return hub_->clientCount();
}

int RewardedVideoClient::failuresInARow() const {
    return hub_->failures();
}

}  // namespace engine
