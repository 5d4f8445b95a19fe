#include "platform/engine/Input.h"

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
    keysDown_ = std::move(queuedKeys_);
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
