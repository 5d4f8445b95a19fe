/*
 * Scrolls a content rectangle under a view rectangle by changing the content's anchored position.
 * Both are measured in the view's local space, and CalculateOffset turns their difference into the
 * correction that closes a gap at an edge; dragging, the wheel, ScrollIntoView and the per-frame
 * motion share it. The drag and wheel handlers move the content at once but leave reporting to
 * LateUpdate, which also runs the spring and the inertia. ReportIfChanged stores the position it
 * last saw, and LateUpdate measures drag velocity against it, so the velocity must be taken before
 * the report.
 */
#include "platform/engine/widgets/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {
// Critically damped spring towards target, as the elastic pull back uses.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates e^-x and stays within 0..1 for any x >= 0, so a long frame cannot make the
    // spring blow up.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step passed the target from either side, or started on it: the value lands
    // there with no speed left instead of swinging around the edge.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = dt > 0 ? (output - target) / dt : 0;
    }
    return output;
}

// How far a drag past the edge actually moves the content: less and less.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // Approaches viewSize but never exceeds it: in a view of 400, a pull of 100 past the edge
    // moves the content about 48, a pull of 400 about 142.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

float& Axis(Vector2& v, int i) {
    return i == 0 ? v.x : v.y;
}
float Axis(const Vector2& v, int i) {
    return i == 0 ? v.x : v.y;
}
}  // namespace

RectTransform& ScrollRect::View() const {
    return viewport ? *viewport : rectTransform();
}

Vector2 ScrollRect::ToViewLocal(Vector2 screen) const {
    return View().LocalToWorld().Inverse().Apply(screen);
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect r = View().rect();
    return {r.min(), r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    if (!content) return {};
    Affine2 toView = View().LocalToWorld().Inverse() * content->LocalToWorld();
    Rect r = content->rect();
    Vector2 a = toView.Apply(r.min()), b = toView.Apply(r.max());
    // A rotation or a negative scale can swap the mapped corners, so low and high are sorted again
    // on each axis.
    Bounds bounds{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    // Content smaller than the view behaves as if it filled the view, placed by its pivot.
    Bounds view = ViewBounds();
    for (int i = 0; i < 2; ++i) {
        float size = Axis(bounds.max, i) - Axis(bounds.min, i);
        float viewSize = Axis(view.max, i) - Axis(view.min, i);
        if (size < viewSize) {
            // The missing size is split by the pivot: with 40 missing, a pivot of 0.5 adds 20 on
            // each side, while a vertical pivot of 1 adds all 40 below and so rests the content at
            // the top.
            float diff = viewSize - size;
            float p = Axis(content->pivot, i);
            Axis(bounds.min, i) -= diff * p;
            Axis(bounds.max, i) += diff * (1 - p);
        }
    }
    return bounds;
}

// Returns what must be added to a move of delta so that no gap opens between content and view.
// With a view of 0..100 and content of -20..180, a delta of 30 puts the low edge at 10, so the
// result is -10. Locked axes and unrestricted movement get no correction.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Bounds c = ContentBounds(), v = ViewBounds();
    for (int i = 0; i < 2; ++i) {
        if ((i == 0 && !horizontal) || (i == 1 && !vertical)) continue;
        float mn = Axis(c.min, i) + Axis(delta, i), mx = Axis(c.max, i) + Axis(delta, i);
        if (i == 0) {
            if (mn > Axis(v.min, i))
                Axis(offset, i) = Axis(v.min, i) - mn;
            else if (mx < Axis(v.max, i))
                Axis(offset, i) = Axis(v.max, i) - mx;
        } else {
            if (mx < Axis(v.max, i))
                Axis(offset, i) = Axis(v.max, i) - mx;
            else if (mn > Axis(v.min, i))
                Axis(offset, i) = Axis(v.min, i) - mn;
        }
    }
    return offset;
}

// An axis that may not scroll keeps its present value. Callers must have checked content for null.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    if (!horizontal) p.x = content->anchoredPosition.x;
    if (!vertical) p.y = content->anchoredPosition.y;
    content->anchoredPosition = p;
}

// The share of the hidden length lying below or left of the view: with a view of 0..100 and
// content of -200..100 it is 200 / 200 = 1. It is not clamped, so content pulled past an edge
// gives values outside 0..1.
Vector2 ScrollRect::normalizedPosition() const {
    Vector2 out;
    Bounds c = ContentBounds(), v = ViewBounds();
    for (int i = 0; i < 2; ++i) {
        float hidden = Axis(c.size(), i) - Axis(v.size(), i);
        if (hidden <= 0.0001f)
            Axis(out, i) = Axis(v.min, i) > Axis(c.min, i) + 0.0001f ? 1.0f : 0.0f;
        else
            Axis(out, i) = (Axis(v.min, i) - Axis(c.min, i)) / hidden;
    }
    return out;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    if (!content) return;
    Bounds c = ContentBounds(), v = ViewBounds();
    float hidden = c.size().y - v.size().y;
    // The inverse of normalizedPosition: with 200 hidden, a value of 1 puts the content's low edge
    // 200 below the view's.
    float newMin = v.min.y - value * hidden;
    content->anchoredPosition.y += newMin - c.min.y;
    ReportIfChanged();
}

void ScrollRect::ScrollIntoView(const RectTransform& target) {
    if (!content) return;
    const Affine2 toView = View().LocalToWorld().Inverse() * target.LocalToWorld();
    const Rect r = target.rect();
    const Vector2 a = toView.Apply(r.min()), b = toView.Apply(r.max());
    const Vector2 low{std::min(a.x, b.x), std::min(a.y, b.y)}, high{std::max(a.x, b.x), std::max(a.y, b.y)};
    const Bounds v = ViewBounds();
    Vector2 shift;
    for (int i = 0; i < 2; ++i) {
        if ((i == 0 && !horizontal) || (i == 1 && !vertical)) continue;
        const bool larger = Axis(high, i) - Axis(low, i) > Axis(v.max, i) - Axis(v.min, i);
        // Sideways the start is the left edge, downwards the top.
        if (larger)
            Axis(shift, i) = i == 0 ? Axis(v.min, i) - Axis(low, i) : Axis(v.max, i) - Axis(high, i);
        else if (Axis(low, i) < Axis(v.min, i))
            Axis(shift, i) = Axis(v.min, i) - Axis(low, i);
        else if (Axis(high, i) > Axis(v.max, i))
            Axis(shift, i) = Axis(v.max, i) - Axis(high, i);
    }
    Vector2 position = content->anchoredPosition + shift;
    // CalculateOffset works from where the content is now, so it is given the move and not the new
    // position.
    position += CalculateOffset(position - content->anchoredPosition);
    SetContentAnchoredPosition(position);
    velocity = {};
    ReportIfChanged();
}

// Records where pointer and content started. OnDrag works from these two points rather than from
// step to step, so rubber-band damping does not accumulate and moving the pointer back brings the
// content back.
void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!content) return;
    dragging_ = true;
    velocity = {};
    pointerStartLocal_ = ToViewLocal(e.position);
    contentStartPosition_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content) return;
    // Local movement of the pointer in the view, carried into the content's parent units.
    Vector2 local = ToViewLocal(e.position);
    Vector2 pointerDelta = local - pointerStartLocal_;
    Vector2 position = contentStartPosition_ + pointerDelta;
    Vector2 offset = CalculateOffset(position - content->anchoredPosition);
    // This puts the content exactly on the edge; for elastic movement the lines below let it out
    // again by the damped amount. An offset of -100 in a view of 400 ends about 48 past the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Bounds v = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, v.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, v.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity gathered during the drag stays, and LateUpdate carries it on as inertia.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content) return;
    Vector2 position = content->anchoredPosition;
    // A view that only scrolls sideways (a row of tabs) takes the wheel sideways:
    // a turn towards the user moves on along the row, as a turn does down a list.
    if (vertical)
        position.y -= e.scrollDelta * scrollSensitivity;
    else if (horizontal)
        position.x += e.scrollDelta * scrollSensitivity;
    // The wheel never overshoots: it stops at the ends.
    Vector2 offset = CalculateOffset(position - content->anchoredPosition);
    SetContentAnchoredPosition(position + offset);
    velocity = {};
}

void ScrollRect::ReportIfChanged() {
    if (!content) return;
    Bounds v = ViewBounds(), c = ContentBounds();
    if (havePrev_ && v == prevView_ && c == prevContent_ && content->anchoredPosition == prevPosition_)
        return;
    // Stored before the listeners run, so a listener that calls back in here without moving
    // anything does not trigger a second report.
    havePrev_ = true;
    prevView_ = v;
    prevContent_ = c;
    prevPosition_ = content->anchoredPosition;
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    float dt = Time::deltaTime();
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vector2{} || velocity != Vector2{}) && dt > 0) {
        Vector2 position = content->anchoredPosition;
        for (int i = 0; i < 2; ++i) {
            if ((i == 0 && !horizontal) || (i == 1 && !vertical)) {
                Axis(velocity, i) = 0;
                continue;
            }
            // The spring starts from the current velocity, so a flick past the edge slows down and
            // returns without a jolt.
            if (movementType == MovementType::Elastic && Axis(offset, i) != 0) {
                float speed = Axis(velocity, i);
                Axis(position, i) =
                    SmoothDamp(Axis(content->anchoredPosition, i),
                               Axis(content->anchoredPosition, i) + Axis(offset, i), speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                Axis(velocity, i) = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.135, a speed of 1000 falls to 135.
                Axis(velocity, i) *= std::pow(decelerationRate, dt);
                if (std::fabs(Axis(velocity, i)) < 1) Axis(velocity, i) = 0;
                Axis(position, i) += Axis(velocity, i) * dt;
            } else {
                Axis(velocity, i) = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Inertia may have carried the content past an edge in this step, so the new position
            // is corrected before it is applied.
            Vector2 o = CalculateOffset(position - content->anchoredPosition);
            position += o;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 newVelocity = (content->anchoredPosition - prevPosition_) / dt;
        // Blends in a tenth of a second or so: a frame of 0.02 s gives the new speed a weight of
        // 0.2. Holding the pointer still before release lets the velocity die away.
        velocity = Vector2::Lerp(velocity, newVelocity, std::min(1.0f, dt * 10));
    }
    ReportIfChanged();
}

}  // namespace engine
