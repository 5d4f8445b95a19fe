#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class RectTransform;
}

// The marker under the current tab icon. It glides to a new slot at a constant
// speed in icon slots per second, so a longer jump takes proportionally longer.
class PointerController : public engine::ComponentOf<PointerController> {
  public:
    // Starts a move to anchored x `x`; `cc` is the distance in icon slots.
    void MoveTo(float x, float cc);

    bool isMoving() const { return t >= 0; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    engine::RectTransform* cashTransform = nullptr;
    engine::Vector3 oldPosition;
    engine::Vector3 newPosition;
    // Seconds since the move began; -1 at rest.
    float t = -1;
    // Fraction of the move done per second.
    float c = 0;
};
