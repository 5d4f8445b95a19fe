#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

enum class KeyCode { Escape, S, Return, Backspace, Left, Right, Up, Down, Tab, Space, Other, Z, Y, V };

// Modifier keys held with a key press, as bit flags.
namespace KeyModifier {
inline constexpr int None = 0;
inline constexpr int Ctrl = 1;  // Control, or Command on a Mac keyboard
inline constexpr int Shift = 2;
}  // namespace KeyModifier

// A pointer event in screen pixels with y growing upwards (origin bottom left),
// the engine's world space.
struct PointerEvent {
    enum class Type { Down, Move, Up, Wheel };
    Type type;
    Vector2 position;
    float wheel = 0;  // wheel steps; positive scrolls the content up (towards its start)
};

// Input state of the engine: events are queued by a backend or a script
// between frames and take effect in the next frame.
class InputState {
  public:
    void QueuePointer(PointerEvent e) { queued_.push_back(e); }
    void QueueKeyDown(KeyCode key, int modifiers = KeyModifier::None) {
        queuedKeys_.push_back({key, modifiers});
    }
    void QueueText(const std::string& utf8) { queuedText_ += utf8; }

    // Whether the key went down this frame, with whatever modifiers.
    bool GetKeyDown(KeyCode key) const;
    // Whether the key went down this frame with exactly these modifiers (Ctrl+Z is not Ctrl+Shift+Z).
    bool GetKeyDown(KeyCode key, int modifiers) const;
    const std::string& textThisFrame() const { return text_; }
    Vector2 mousePosition() const { return lastPosition_; }
    bool pointerHeld() const { return held_; }

    // Called by the engine at the start of a frame.
    std::vector<PointerEvent> BeginFrame();

    // The back key goes first to these handlers, the latest added first, as a
    // phone's back key closes the topmost dialog before the app sees it. A
    // handler that returns true takes the key: GetKeyDown(Escape) stays false
    // for the rest of the frame. Returns an id for RemoveBackKeyHandler.
    int AddBackKeyHandler(std::function<bool()> handler);
    void RemoveBackKeyHandler(int id);
    // The key is taken: GetKeyDown reports it no more this frame.
    void TakeKey(KeyCode key);
    // A text field that takes the typing (and Enter) while it is being edited;
    // null when none is. The keyboard focus leaves Enter and the arrows to it.
    void SetTextEntry(const void* owner) { textEntry_ = owner; }
    void EndTextEntry(const void* owner) {
        if (textEntry_ == owner) textEntry_ = nullptr;
    }
    const void* textEntry() const { return textEntry_; }
    // Called by the engine after the frame's pointer events are routed.
    void OfferBackKey();
    void SetPointer(Vector2 pos, bool held) {
        lastPosition_ = pos;
        held_ = held;
    }

  private:
    std::vector<PointerEvent> queued_;
    struct KeyPress {
        KeyCode key;
        int modifiers;
    };
    std::vector<KeyPress> queuedKeys_;
    std::string queuedText_;
    std::vector<KeyPress> keysDown_;
    std::string text_;
    Vector2 lastPosition_;
    bool held_ = false;
    std::vector<std::pair<int, std::function<bool()>>> backHandlers_;
    int nextBackHandler_ = 1;
    const void* textEntry_ = nullptr;
};

namespace Input {
bool GetKeyDown(KeyCode key);
bool GetKeyDown(KeyCode key, int modifiers);
// The last pointer (touch or mouse) position, screen pixels, y up.
Vector2 mousePosition();
bool pointerHeld();
}  // namespace Input

}  // namespace engine
