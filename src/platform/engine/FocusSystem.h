#pragma once

#include <map>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Engine;
class GameObject;
class Renderer;
class ScrollRect;

// Keyboard focus for every screen, without code of its own: the controls are
// the objects that take a tap (a click handler) and draw something,
// enabled and on screen; the layer on top is everything drawn after the last
// picture over the whole screen that takes taps (a dialog's dimmed backdrop,
// a menu's tap-outside layer), so the focus never leaves an open dialog.
//
//   Tab, Shift+Tab    the next or previous stop in reading order: top to
//                     bottom, then left to right (right to left when the
//                     language writes that way)
//   arrows            adjust a control that takes them (IKeyboardAdjustHandler);
//                     inside a group (a scroll view's content, a FocusGroup)
//                     to the nearest control that way, scrolling it into
//                     view; elsewhere to the nearest stop that way
//   Enter, Space      press the focused control, as a tap on it would
//
// A group is one stop: Tab enters it where the focus last was in it. When a
// new layer comes on top the focus goes to its first stop (if the keyboard is
// in use), and when it goes the focus returns where it was below it. The ring
// shows while the keyboard is in use; a press of the pointer hides it.
// Escape stays the back key and is not looked at here.
class FocusSystem {
  public:
    explicit FocusSystem(Engine& engine) : engine_(engine) {}

    // The frame's keys, after the pointer events and before the back key.
    void Process();
    // The pointer was pressed: the ring hides until the next focus key.
    void PointerPressed() { keyboard_ = false; }

    // The control with the focus, or null.
    GameObject* focused() const;
    // The control whose ring is drawn: the focused one while the keyboard is in use.
    GameObject* ringed() const { return keyboard_ ? focused() : nullptr; }
    // Gives a control the focus and shows its ring (null clears the focus).
    void Focus(GameObject* obj);

    // Reading order runs from the right, for the languages that write so.
    bool rightToLeft = false;
    // The ring: a dark band between two light ones, so that it stands out
    // against any colour around it; sizes in dp.
    Color ringDark{0.11f, 0.09f, 0.22f, 1};
    Color ringLight{1, 1, 1, 1};

    // Draws the ring around the ringed control, over everything else.
    void DrawRing(Renderer& renderer) const;

    // A control of the layer on top (exposed for tests and the dump).
    struct Control {
        GameObject* object = nullptr;
        Rect visible;                  // on screen, inside its clipping viewports (empty when scrolled away)
        GameObject* group = nullptr;   // the group it belongs to, or null
        ScrollRect* scroll = nullptr;  // the group's scroll view, if it is one
    };
    // The controls of the layer on top, in drawing order, and that layer's backdrop.
    std::vector<Control> Controls(GameObject** backdrop = nullptr) const;

  private:
    struct Stop {
        Rect rect;
        GameObject* group = nullptr;
        GameObject* item = nullptr;
    };
    std::vector<Stop> Stops(const std::vector<Control>& controls) const;
    GameObject* EntryOf(GameObject* group, const std::vector<Control>& controls) const;
    void FollowLayers(const std::vector<Control>& controls, GameObject* backdrop);
    void MoveTab(bool back, const std::vector<Control>& controls);
    void MoveArrow(Vector2 direction, const std::vector<Control>& controls);
    void Press(GameObject* obj) const;
    void SetFocused(GameObject* obj, const std::vector<Control>& controls);

    Engine& engine_;
    GameObject* focused_ = nullptr;
    bool keyboard_ = false;
    // The layers seen, bottom first: each backdrop and where the focus was on it.
    struct Layer {
        GameObject* backdrop;
        GameObject* focus;
    };
    std::vector<Layer> layers_;
    // The controls of the last frame looked at, to tell what a new layer brought.
    std::vector<GameObject*> seen_;
    // Where the focus last was in each group.
    std::map<GameObject*, GameObject*> lastInGroup_;
};

}  // namespace engine
