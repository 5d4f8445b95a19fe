#include "screens/IconRotater.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/RectTransform.h"

void IconRotater::Update() {
    // With less motion asked for, the icon stands upright and still.
    if (engine::Application::reduceMotion()) {
        rectTransform().localRotation = 0;
        return;
    }
    // Rotations about the screen axis commute, so turning about the world axis
    // is turning the object's own angle. Kept within one turn so that hours of
    // spinning lose no precision.
    float& angle = rectTransform().localRotation;
    angle = std::fmod(angle + kDegreesPerFrame, 360.0f);
}
