/*
 * Turns pointer positions and arrow keys into picks on the widget: Report() passes fractions of
 * the rectangle, the keyboard path passes the widget's current HSV moved by one step.
 */
#include "platform/plugins/ColorPickerArea.h"

#include "platform/engine/GameObject.h"
#include "platform/plugins/ColorPickerWidget.h"

namespace engine {

Vector2 ColorPickerArea::FractionAt(Vector2 screenPoint) const {
    const RectTransform& t = rectTransform();
    const Vector2 local = t.LocalToWorld().Inverse().Apply(screenPoint);
    const Rect r = t.rect();
    // An empty rectangle would divide by zero below, so it reads as the lower-left corner.
    if (r.width <= 0 || r.height <= 0) return {0, 0};
    return {Mathf::Clamp01((local.x - r.x) / r.width), Mathf::Clamp01((local.y - r.y) / r.height)};
}

void ColorPickerArea::OnPointerUp(PointerEventData&) {
    if (picker) picker->EndPick();
}

bool ColorPickerArea::OnKeyboardAdjust(Vector2 direction) {
    if (!picker) return false;
    constexpr float kStep = 0.05f;
    const ColorHsv hsv = picker->hsv();
    if (kind == Kind::SaturationValue) {
        // The widget clamps the sum, so a saturation of 0.98 stepped right stops at 1 instead of
        // 1.03.
        picker->PickSaturationValue(hsv.s + direction.x * kStep, hsv.v + direction.y * kStep);
    } else {
        if (direction.y == 0) return false;
        picker->PickHue(hsv.h + direction.y * kStep);
    }
    // Each press is a choice of its own, as a tap is.
    picker->EndPick();
    return true;
}

void ColorPickerArea::Report(Vector2 screenPoint) {
    if (!picker) return;
    const Vector2 f = FractionAt(screenPoint);
    if (kind == Kind::SaturationValue)
        picker->PickSaturationValue(f.x, f.y);
    else
        picker->PickHue(f.y);
}

}  // namespace engine
