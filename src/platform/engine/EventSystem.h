#pragma once

#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;
class GameObject;
class Graphic;

struct PointerEventData {
    Vector2 position;  // screen pixels, y up
    Vector2 pressPosition;
    Vector2 delta;
    float scrollDelta = 0;
    GameObject* pointerPress = nullptr;  // the object that takes the click
    GameObject* pointerDrag = nullptr;   // the object that takes drags
    bool dragging = false;
    bool eligibleForClick = false;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData&) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData&) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData&) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData&) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData&) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData&) = 0;
};
// A control that the arrow keys adjust while it has the keyboard focus (a
// colour square, a slider), where a finger drags rather than taps.
struct IKeyboardAdjustHandler {
    virtual ~IKeyboardAdjustHandler() = default;
    // One press of an arrow key (x right, y up); false leaves the arrow to
    // the focus, which then moves on that way.
    virtual bool OnKeyboardAdjust(Vector2 direction) = 0;
};

// Routes pointer events to the topmost raycast target under the pointer. A
// press goes to the first object up the parent chain that handles it; a click
// fires on release over the pressed object unless the pointer was dragged past
// the drag threshold first, in which case the drag handler takes over.
class EventSystem {
  public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}
    void Process(const std::vector<PointerEvent>& events);
    // The topmost raycast target under a point (screen pixels, y up).
    Graphic* Raycast(Vector2 screenPoint) const;
    float DragThreshold() const;
    // Forgets the current press, e.g. when its object is destroyed.
    void Reset() {
        data_ = {};
        pressed_ = false;
    }

  private:
    void Down(Vector2 p);
    void Move(Vector2 p);
    void Up(Vector2 p);
    void Wheel(Vector2 p, float steps);
    Engine& engine_;
    PointerEventData data_;
    bool pressed_ = false;
};

// Whether an object is alive in the engine's scene (not destroyed).
bool IsAlive(const Engine& engine, const GameObject* obj);

}  // namespace engine
