#pragma once

#include <array>

#include "platform/engine/Math.h"

namespace engine {

class GameObject;

// A 2D affine map, enough for the UI: translation, rotation about the screen
// axis and non-uniform scale.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 Inverse() const;
};

// The rectangle layout of one scene object relative to its parent's rectangle.
// The stored state is anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta,
// localScale and the rotation; everything else is derived on demand, so every
// identity between the properties holds by construction and a parent's change
// of size is seen at once by its children.
class RectTransform {
  public:
    explicit RectTransform(GameObject* owner) : owner_(owner) {}

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees, counter-clockwise about the screen axis

    GameObject* gameObject() const { return owner_; }

    // The own rectangle in local space (origin at the pivot).
    Rect rect() const;
    // Size of the parent's rectangle; zero for a root.
    Vector2 ParentSize() const;

    Vector2 offsetMin() const { return anchoredPosition - sizeDelta.Scale(pivot); }
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta.Scale(Vector2::one() - pivot); }
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);

    // The pivot relative to the parent's pivot, in the parent's local units.
    Vector2 localPosition() const;
    void SetLocalPosition(Vector2 value);

    // Changes the pivot without moving the rectangle.
    void SetPivotKeepingPosition(Vector2 newPivot);

    enum class Axis { Horizontal = 0, Vertical = 1 };
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Anchors at both corners of the parent with zero offsets: fills the parent.
    void Stretch();

    // Local space to world space (world units are screen pixels, y up).
    Affine2 LocalToWorld() const;
    Vector2 position() const { return LocalToWorld().Apply({0, 0}); }
    void SetPosition(Vector2 world);
    Vector2 lossyScale() const;
    // Lower-left, upper-left, upper-right, lower-right, in world space.
    std::array<Vector2, 4> GetWorldCorners() const;
    // The axis-aligned bounds of the world corners.
    Rect WorldRect() const;

  private:
    Affine2 LocalMatrix() const;
    GameObject* owner_;
};

}  // namespace engine
