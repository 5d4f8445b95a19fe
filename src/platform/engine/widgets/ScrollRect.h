#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"

namespace engine {

// A scroll view: drags move its content inside the viewport, with inertia after
// release and an elastic pull back when the content is dragged past an edge.
// Every change of the content's position is reported through onValueChanged
// with the normalised position (y: 1 at the top of the content, 0 at the bottom).
// The mouse wheel scrolls it too: vertically, or sideways when it only scrolls
// sideways.
class ScrollRect : public ComponentOf<ScrollRect>,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // null: the scroll view's own rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 80;  // layout units per wheel step
    Event<Vector2> onValueChanged;

    Vector2 velocity;
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float value);
    void StopMovement() { velocity = {}; }
    // Moves the content the least that brings `target` (an object of the
    // content) wholly into the view; one larger than the view shows its start
    // (the top, or the left edge). The content still stops at its ends.
    void ScrollIntoView(const RectTransform& target);

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnCloned(const CloneMap& map) override {
        content = map.Remap(content);
        viewport = map.Remap(viewport);
    }

  protected:
    void LateUpdate() override;
    void OnDisable() override {
        dragging_ = false;
        velocity = {};
    }

  private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    RectTransform& View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    Vector2 ToViewLocal(Vector2 screen) const;
    void ReportIfChanged();

    bool dragging_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    Vector2 prevPosition_;
    Bounds prevView_, prevContent_;
    bool havePrev_ = false;
};

}  // namespace engine
