#pragma once

#include "platform/engine/Component.h"

// Spins its object about the axis perpendicular to the screen by a fixed angle
// every frame, counter-clockwise: 12 degrees a second at 60 frames a second.
// It stands upright while less motion is asked for (Application::reduceMotion).
class IconRotater : public engine::ComponentOf<IconRotater> {
  public:
    static constexpr float kDegreesPerFrame = 0.2f;

  protected:
    void Update() override;
};
