/*
 * Turns queued pointer events into calls on component handlers. Raycast finds the graphic under
 * the point, HandlerUp climbs from it to an object that handles the event, and Send calls the
 * handlers there. Down chooses the press and drag targets and stores them in data_, which Move and
 * Up then work from until Up clears it. Handlers can destroy objects between events, so stored
 * targets are checked with IsAlive before later use.
 */
#include "platform/engine/EventSystem.h"

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/FocusSystem.h"
#include "platform/engine/widgets/Graphic.h"
#include "platform/engine/widgets/RectMask.h"

namespace engine {
namespace {

// The nearest object, starting with o itself, that has an active and enabled component of type H;
// null when the chain has none.
template <class H>
GameObject* HandlerUp(GameObject* o) {
    for (; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) return o;
    return nullptr;
}

template <class H, class F>
void Send(GameObject* o, F&& f) {
    if (!o) return;
    for (auto& c : o->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled())
            Engine::Guard("pointer handler", [&] { f(*h); });
}

// Starts at the parent, so a mask limits what lies below it and not its own object. Every enabled
// mask up the chain must contain the point.
bool InsideMasks(const GameObject* o, Vector2 p) {
    for (const GameObject* a = o->parent(); a; a = a->parent())
        if (auto* m = a->GetComponent<RectMask>(); m && m->enabled())
            if (!a->transform().WorldRect().Contains(p)) return false;
    return true;
}

// Each later match replaces the earlier one, so the last in tree order wins: children over their
// parent, later siblings over earlier ones.
void Collect(GameObject* o, Vector2 p, Graphic*& hit) {
    if (!o->activeSelf()) return;
    for (auto& c : o->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()))
            if (g->raycastTarget && g->enabled() && g->Contains(p) && InsideMasks(o, p)) hit = g;
    for (size_t i = 0; i < o->childCount(); ++i) Collect(o->GetChild(i), p, hit);
}

// Finds the target by comparing addresses and never reads through it, so a pointer to an object
// already freed may be passed.
bool Alive(GameObject* root, const GameObject* target) {
    if (root == target) return !root->isDestroyed();
    for (auto& c : root->children())
        if (Alive(c.get(), target)) return true;
    return false;
}
}  // namespace

bool IsAlive(const Engine& engine, const GameObject* obj) {
    if (!obj) return false;
    for (auto& r : engine.roots())
        if (Alive(r.get(), obj)) return true;
    return false;
}

Graphic* EventSystem::Raycast(Vector2 p) const {
    Graphic* hit = nullptr;
    for (auto& r : engine_.roots()) Collect(r.get(), p, hit);
    return hit;
}

// In pixels, growing with density but at least 5: 420 dpi gives 10.5, while 160 dpi would give 4
// and is raised to 5.
float EventSystem::DragThreshold() const {
    return std::max(5.0f, engine_.dpi * 0.025f);
}

void EventSystem::Process(const std::vector<PointerEvent>& events) {
    for (const auto& e : events) {
        switch (e.type) {
            case PointerEvent::Type::Down:
                Down(e.position);
                break;
            case PointerEvent::Type::Move:
                Move(e.position);
                break;
            case PointerEvent::Type::Up:
                Up(e.position);
                break;
            case PointerEvent::Type::Wheel:
                Wheel(e.position, e.wheel);
                break;
        }
    }
}

void EventSystem::Down(Vector2 p) {
    engine_.input().SetPointer(p, true);
    engine_.focus().PointerPressed();
    // Starts each press afresh. A press that hits nothing leaves the targets null, so the moves
    // and release after it reach no handler.
    data_ = {};
    data_.position = data_.pressPosition = p;
    pressed_ = true;
    Graphic* g = Raycast(p);
    if (!g) return;
    GameObject* target = g->gameObject();
    GameObject* down = HandlerUp<IPointerDownHandler>(target);
    Send<IPointerDownHandler>(down, [&](auto& h) { h.OnPointerDown(data_); });
    GameObject* click = HandlerUp<IPointerClickHandler>(target);
    // The click handler takes the press when there is one; otherwise the object that got
    // OnPointerDown does, so that it still hears of the release.
    data_.pointerPress = click ? click : down;
    data_.eligibleForClick = true;
    data_.pointerDrag = HandlerUp<IDragHandler>(target);
}

void EventSystem::Move(Vector2 p) {
    data_.delta = p - data_.position;
    data_.position = p;
    engine_.input().SetPointer(p, pressed_);
    if (!pressed_) return;
    if (data_.pointerDrag && !IsAlive(engine_, data_.pointerDrag)) data_.pointerDrag = nullptr;
    if (data_.pointerPress && !IsAlive(engine_, data_.pointerPress)) data_.pointerPress = nullptr;
    // Measured from where the press began, not from the last move, so many small moves add up. At
    // 420 dpi 10 pixels away is still a click and 11 starts a drag.
    if (!data_.dragging && data_.pointerDrag && (p - data_.pressPosition).Length() >= DragThreshold()) {
        data_.dragging = true;
        Send<IBeginDragHandler>(data_.pointerDrag, [&](auto& h) { h.OnBeginDrag(data_); });
        // Dragging a list cancels the press of the button the drag started on.
        if (data_.pointerPress && data_.pointerPress != data_.pointerDrag) {
            Send<IPointerUpHandler>(data_.pointerPress, [&](auto& h) { h.OnPointerUp(data_); });
            data_.pointerPress = nullptr;
        }
        // Stays off for the rest of this press, even if the pointer returns to where it began.
        data_.eligibleForClick = false;
    }
    if (data_.dragging && data_.pointerDrag)
        Send<IDragHandler>(data_.pointerDrag, [&](auto& h) { h.OnDrag(data_); });
}

void EventSystem::Up(Vector2 p) {
    // A release at a new place counts as a move first, so a fast swipe can still begin its drag
    // and lose its click.
    if (p != data_.position) Move(p);
    engine_.input().SetPointer(p, false);
    pressed_ = false;
    if (data_.pointerPress && !IsAlive(engine_, data_.pointerPress)) data_.pointerPress = nullptr;
    if (data_.pointerPress) {
        GameObject* press = data_.pointerPress;
        Send<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(data_); });
        // Looked up again after OnPointerUp: the click needs the release to lie over the same
        // click target as the press, and that handler may have changed the scene.
        Graphic* g = Raycast(p);
        GameObject* over = g ? HandlerUp<IPointerClickHandler>(g->gameObject()) : nullptr;
        if (data_.eligibleForClick && over == press)
            Send<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(data_); });
    }
    if (data_.dragging && data_.pointerDrag && IsAlive(engine_, data_.pointerDrag))
        Send<IEndDragHandler>(data_.pointerDrag, [&](auto& h) { h.OnEndDrag(data_); });
    data_ = {};
}

// Uses its own event data, so scrolling during a press leaves the press and drag state alone.
void EventSystem::Wheel(Vector2 p, float steps) {
    Graphic* g = Raycast(p);
    if (!g) return;
    PointerEventData d;
    d.position = p;
    d.scrollDelta = steps;
    Send<IScrollHandler>(HandlerUp<IScrollHandler>(g->gameObject()), [&](auto& h) { h.OnScroll(d); });
}

}  // namespace engine
