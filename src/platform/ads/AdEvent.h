#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Ends one handler's subscription to an ad event when it goes out of scope, so that a
// component holding it as a field can never be called after it is destroyed. Either side
// may go first: a subscription outliving its event does nothing.
class AdSubscription {
  public:
    AdSubscription() = default;
    AdSubscription(std::weak_ptr<void> source, std::function<void()> cancel)
        : source_(std::move(source)), cancel_(std::move(cancel)) {}
    AdSubscription(AdSubscription&& other) noexcept = default;
    AdSubscription& operator=(AdSubscription&& other) noexcept {
        if (this != &other) {
            Cancel();
            source_ = std::move(other.source_);
            cancel_ = std::move(other.cancel_);
        }
        return *this;
    }
    AdSubscription(const AdSubscription&) = delete;
    AdSubscription& operator=(const AdSubscription&) = delete;
    ~AdSubscription() { Cancel(); }

    // Whether the event it was made for still exists.
    bool connected() const { return !source_.expired(); }

    void Cancel() {
        if (auto alive = source_.lock(); alive && cancel_) cancel_();
        source_.reset();
        cancel_ = nullptr;
    }

  private:
    std::weak_ptr<void> source_;
    std::function<void()> cancel_;
};

// One event of an ad object (loaded, failed to load, opening, ...). The network calls
// Invoke() on the main thread during a frame; a handler removed while the event is being
// delivered, by an earlier handler of the same delivery, is not called any more.
template <class... Args>
class AdEvent {
  public:
    AdEvent() : state_(std::make_shared<State>()) {}
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    [[nodiscard]] AdSubscription Subscribe(std::function<void(Args...)> handler) {
        const uint64_t id = state_->nextId++;
        state_->handlers.push_back({id, std::move(handler)});
        std::weak_ptr<State> weak = state_;
        return AdSubscription(weak, [weak, id] {
            if (auto s = weak.lock())
                std::erase_if(s->handlers, [id](const Handler& h) { return h.id == id; });
        });
    }

    size_t handlerCount() const { return state_->handlers.size(); }

    void Invoke(Args... args) const {
        // The state is held for the delivery: a handler may destroy the ad object itself.
        std::shared_ptr<State> s = state_;
        std::vector<uint64_t> ids;
        for (const Handler& h : s->handlers) ids.push_back(h.id);
        for (uint64_t id : ids) {
            auto it = std::find_if(s->handlers.begin(), s->handlers.end(),
                                   [id](const Handler& h) { return h.id == id; });
            if (it == s->handlers.end()) continue;
            std::function<void(Args...)> fn = it->fn;  // a copy: the handler may unsubscribe itself
            fn(args...);
        }
    }

  private:
    struct Handler {
        uint64_t id;
        std::function<void(Args...)> fn;
    };
    struct State {
        std::vector<Handler> handlers;
        uint64_t nextId = 1;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
