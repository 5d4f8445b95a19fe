#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"

namespace engine {

std::vector<PointerEvent> InputState::BeginFrame() {
    keysDown_.clear();
    for (KeyCode k : queuedKeys_) keysDown_.insert(static_cast<int>(k));
    queuedKeys_.clear();
    text_ = std::move(queuedText_);
    queuedText_.clear();
    std::vector<PointerEvent> events;
    events.swap(queued_);
    return events;
}

namespace Input {
bool GetKeyDown(KeyCode key) {
    return Engine::Current()->input().GetKeyDown(key);
}
Vector2 mousePosition() {
    return Engine::Current()->input().mousePosition();
}
bool pointerHeld() {
    return Engine::Current()->input().pointerHeld();
}
}  // namespace Input

}  // namespace engine
