/*
 * Turns input queued between frames into the state one frame reads. BeginFrame publishes queued
 * keys and text and hands pointer events to its caller; OfferBackKey then lets handlers claim
 * Escape before later GetKeyDown calls see it. The Input functions forward to the current engine.
 */
#include "platform/engine/Input.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

bool InputState::GetKeyDown(KeyCode key) const {
    for (const KeyPress& p : keysDown_)
        if (p.key == key) return true;
    return false;
}

bool InputState::GetKeyDown(KeyCode key, int modifiers) const {
    for (const KeyPress& p : keysDown_)
        if (p.key == key && p.modifiers == modifiers) return true;
    return false;
}

std::vector<PointerEvent> InputState::BeginFrame() {
    // Replaces last frame's presses, read or not; the clear is needed because a moved-from vector
    // has unspecified contents.
    keysDown_ = std::move(queuedKeys_);
    queuedKeys_.clear();
    text_ = std::move(queuedText_);
    queuedText_.clear();
    std::vector<PointerEvent> events;
    events.swap(queued_);
    return events;
}

int InputState::AddBackKeyHandler(std::function<bool()> handler) {
    // Ids count up from 1 without reuse, so a stale id cannot remove a newer handler.
    const int id = nextBackHandler_++;
    backHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void InputState::RemoveBackKeyHandler(int id) {
    std::erase_if(backHandlers_, [id](const auto& h) { return h.first == id; });
}

void InputState::TakeKey(KeyCode key) {
    std::erase_if(keysDown_, [key](const KeyPress& k) { return k.key == key; });
}

void InputState::OfferBackKey() {
    if (!GetKeyDown(KeyCode::Escape)) return;
    // A handler may add or remove handlers while it runs.
    const auto handlers = backHandlers_;
    // Walks the copy: a handler added during this pass waits for the next Escape, and one removed
    // before its turn is still called.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        bool taken = false;
        // An empty handler counts as declining.
        Engine::Guard("back key", [&] { taken = it->second && it->second(); });
        if (taken) {
            std::erase_if(keysDown_, [](const KeyPress& k) { return k.key == KeyCode::Escape; });
            return;
        }
    }
}

namespace Input {
bool GetKeyDown(KeyCode key) {
    return Engine::Current()->input().GetKeyDown(key);
}
bool GetKeyDown(KeyCode key, int modifiers) {
    return Engine::Current()->input().GetKeyDown(key, modifiers);
}
Vector2 mousePosition() {
    return Engine::Current()->input().mousePosition();
}
bool pointerHeld() {
    return Engine::Current()->input().pointerHeld();
}
}  // namespace Input

}  // namespace engine
