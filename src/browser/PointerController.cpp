/*
 * Slides the tab marker from where it stands to a new x: MoveTo records both ends and the rate,
 * and Update advances the move each frame until t returns to -1.
 */
#include "browser/PointerController.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Time.h"

namespace {
// Icon slots travelled per second.
constexpr float kSlotsPerSecond = 22;
}  // namespace

void PointerController::Awake() {
    cashTransform = &rectTransform();
}

void PointerController::MoveTo(float x, float cc) {
    t = 0;
    engine::Vector2 p = cashTransform ? cashTransform->anchoredPosition : engine::Vector2{};
    oldPosition = {p.x, p.y, 0};
    newPosition = {x, 0, 0};
    // A jump of two slots gives c = 22 / 2 = 11, so it takes about 0.09 s; cc must not be zero.
    c = kSlotsPerSecond / cc;
}

void PointerController::Update() {
    if (t < 0) return;
    t += engine::Time::deltaTime();
    // With less motion asked for, the pointer goes to its tab at once.
    float f = engine::Application::reduceMotion() ? 1.0f : std::clamp(t * c, 0.0f, 1.0f);
    if (cashTransform) {
        engine::Vector3 p = oldPosition + (newPosition - oldPosition) * f;
        cashTransform->anchoredPosition = {p.x, p.y};
    }
    if (engine::Application::reduceMotion() || t * c > 1) t = -1;
}
