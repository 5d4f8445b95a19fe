#pragma once

#include <functional>
#include <vector>

namespace engine {

// A list of listeners. Listeners are attached by code at run time, so a copy
// (a cloned widget) starts with none: a clone must never call back into the
// template's owner.
template <class... Args>
class Event {
  public:
    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    void AddListener(std::function<void(Args...)> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        // A copy, so that a listener may add or remove listeners.
        auto copy = listeners_;
        for (auto& l : copy) l(args...);
    }

  private:
    std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace engine
