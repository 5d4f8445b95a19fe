#include "screens/MoveBetweenTwoPoints.h"

#include <limits>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Random.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Time.h"

void MoveBetweenTwoPoints::OnEnable() {
    const float now = engine::Time::time();
    const float r = randomValue ? randomValue() : engine::Random::value();
    startTime = now;
    targetTime = now + moveTime * r;
}

void MoveBetweenTwoPoints::Update() {
    const float now = engine::Time::time();
    // With less motion asked for, the object rests where its leg starts; the
    // leg starts afresh from there when motion is back.
    if (engine::Application::reduceMotion()) {
        rectTransform().SetPosition(Point1.xy());
        startTime = now;
        targetTime = now + moveTime;
        return;
    }
    const float duration = targetTime - startTime;
    // A leg of no length (a random fraction of 0, or no move time) is over at
    // once, rather than a 0 / 0 that would park the object nowhere.
    const float f = duration > 0 ? (now - startTime) / duration : std::numeric_limits<float>::infinity();
    const engine::Vector3 at = Point1 + (Point2 - Point1) * engine::Mathf::Clamp01(f);
    rectTransform().SetPosition(at.xy());
    if (f > 1) {
        std::swap(Point1, Point2);
        startTime = now;
        targetTime = now + moveTime;
    }
}
