/*
 * Turns anchors, pivot, offsets and scale into rectangles and affine maps by walking up the parent
 * chain on each call. rect() needs ParentSize(), which asks the parent's rect(), and so on up to
 * the root; LocalToWorld() multiplies local matrices along the same chain. Nothing derived is
 * cached, so setters only rewrite the stored fields.
 */
#include "platform/engine/RectTransform.h"

#include <cmath>
#include <numbers>

#include "platform/engine/GameObject.h"

namespace engine {

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    // A zero scale on either axis flattens the plane and cannot be undone; the identity is
    // returned instead of dividing by zero.
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

static RectTransform* ParentRect(const GameObject* owner) {
    GameObject* p = owner ? owner->parent() : nullptr;
    return p ? &p->transform() : nullptr;
}

Vector2 RectTransform::ParentSize() const {
    const RectTransform* p = ParentRect(owner_);
    return p ? p->rect().size() : Vector2{};
}

Rect RectTransform::rect() const {
    // The anchors claim a fraction of the parent and sizeDelta is added: anchors 0 to 1 in a
    // 400-wide parent with sizeDelta -20 give 380. A root's parent size is zero, which leaves
    // sizeDelta alone.
    Vector2 size = ParentSize().Scale(anchorMax - anchorMin) + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Keeps offsetMax where it is. With pivot 0.5, sizeDelta 100 and anchoredPosition 0, moving the
// minimum from -50 to -30 gives sizeDelta 80 and anchoredPosition 10, so the maximum is still 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 offset = value - offsetMin();
    sizeDelta -= offset;
    anchoredPosition += offset.Scale(Vector2::one() - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - offsetMax();
    sizeDelta += offset;
    anchoredPosition += offset.Scale(pivot);
}

Vector2 RectTransform::localPosition() const {
    const RectTransform* p = ParentRect(owner_);
    if (!p) return anchoredPosition;
    Rect pr = p->rect();
    Vector2 anchorRef = anchorMin + (anchorMax - anchorMin).Scale(pivot);
    return pr.min() + pr.size().Scale(anchorRef) + anchoredPosition;
}

void RectTransform::SetLocalPosition(Vector2 value) {
    // localPosition() is anchoredPosition plus terms independent of it, so adding the difference
    // lands exactly on the value without repeating the anchor arithmetic.
    anchoredPosition += value - localPosition();
}

void RectTransform::SetPivotKeepingPosition(Vector2 newPivot) {
    Vector2 size = rect().size();
    Vector2 delta = (newPivot - pivot).Scale(size);
    // The pivot moves inside the rectangle; the anchor reference point moves with
    // it only along stretched axes, so compensate the difference.
    Vector2 anchorShift = (anchorMax - anchorMin).Scale(newPivot - pivot).Scale(ParentSize());
    // Assigned only now because both differences above need the old pivot.
    pivot = newPivot;
    Vector2 s{localScale.x, localScale.y};
    anchoredPosition += delta.Scale(s) - anchorShift;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Vector2 parent = ParentSize();
    // The part of the size that the anchors already supply: half of a 400-wide parent is 200, so a
    // wanted size of 300 stores a sizeDelta of 100.
    float span = i == 0 ? (anchorMax.x - anchorMin.x) * parent.x : (anchorMax.y - anchorMin.y) * parent.y;
    (i == 0 ? sizeDelta.x : sizeDelta.y) = size - span;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

Affine2 RectTransform::LocalMatrix() const {
    Vector2 t = localPosition();
    float rad = localRotation * std::numbers::pi_v<float> / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * localScale.x, sn * localScale.x, -sn * localScale.y, cs * localScale.y, t.x, t.y};
}

Affine2 RectTransform::LocalToWorld() const {
    Affine2 m = LocalMatrix();
    // Parents multiply from the left, so a point passes through the object's own matrix first and
    // the root's last.
    for (const RectTransform* p = ParentRect(owner_); p; p = ParentRect(p->owner_)) m = p->LocalMatrix() * m;
    return m;
}

void RectTransform::SetPosition(Vector2 world) {
    const RectTransform* p = ParentRect(owner_);
    Vector2 local = p ? p->LocalToWorld().Inverse().Apply(world) : world;
    SetLocalPosition(local);
}

Vector2 RectTransform::lossyScale() const {
    Vector2 s{localScale.x, localScale.y};
    for (const RectTransform* p = ParentRect(owner_); p; p = ParentRect(p->owner_))
        s = s.Scale({p->localScale.x, p->localScale.y});
    return s;
}

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    Affine2 m = LocalToWorld();
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
            m.Apply({r.xMax(), r.yMin()})};
}

Rect RectTransform::WorldRect() const {
    auto c = GetWorldCorners();
    Vector2 lo = c[0], hi = c[0];
    for (auto& v : c) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
    }
    return Rect::MinMax(lo, hi);
}

}  // namespace engine
