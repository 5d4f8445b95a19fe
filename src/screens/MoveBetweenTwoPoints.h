#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

// Moves its object back and forth between two world points at a constant
// speed: each leg from Point1 to Point2 takes `moveTime` seconds, then the
// points swap. Every time the component is enabled the leg starts afresh at
// Point1 and lasts a random fraction of `moveTime`, so objects started
// together drift out of step.
class MoveBetweenTwoPoints : public engine::ComponentOf<MoveBetweenTwoPoints> {
  public:
    engine::Vector3 Point1;
    engine::Vector3 Point2;
    float moveTime = 1;
    float startTime = 0;
    float targetTime = 0;
    // The random fraction of the first leg, 0 to 1 (the engine's random source
    // when empty; tests fix it).
    std::function<float()> randomValue;

  protected:
    void OnEnable() override;
    void Update() override;
};
