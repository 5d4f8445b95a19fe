/*
 * Fades one randomly chosen gradient vertex at a time to a random opaque colour, then picks again,
 * for as long as the gradient has vertices. Start() finds the gradient and launches the Cycle()
 * coroutine; OnEnable() launches it again if it has ended. The colours live in the gradient's own
 * array, which others may resize between frames, so the index is checked again after a wait inside
 * a fade.
 */
#include "screens/BackGroundEffect.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/plugins/ColorPickerGradient.h"

namespace {
// Squared, so kSameColor is a squared distance too: a difference of 0.1 in red alone gives 0.01.
float SquaredDistance(engine::Color a, engine::Color b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    return r * r + g * g + bl * bl + al * al;
}
}  // namespace

void BackGroundEffect::Start() {
    started_ = true;
    gradationUI = gameObject()->GetComponent<engine::ColorPickerGradient>();
    if (!gradationUI) {
        engine::Debug::LogWarning("BackGroundEffect on " + name() + ": the object has no gradient element");
        return;
    }
    task_ = StartCoroutine(Cycle());
}

void BackGroundEffect::OnEnable() {
    // Waits for Start() to have found the gradient, and the isDone() test keeps two cycles from
    // writing the same colours.
    if (started_ && gradationUI && task_.isDone()) task_ = StartCoroutine(Cycle());
}

engine::Task BackGroundEffect::Cycle() {
    for (;;) {
        std::vector<engine::Color>& colors = gradationUI->vertexColors;
        // The first three vertices, or as many as the gradient has.
        const int count = std::min<int>(3, static_cast<int>(colors.size()));
        if (count == 0) {
            engine::Debug::LogWarning("BackGroundEffect on " + name() +
                                      ": the gradient has no vertex colours");
            co_return;
        }
        const int v = engine::Random::Range(0, count);
        // A copy, because the vertex is overwritten during the fade; blending from the live colour
        // would not give an even fade.
        const engine::Color start = colors[v];
        const engine::Color target(engine::Random::value(), engine::Random::value(), engine::Random::value(),
                                   1);
        float lerpTime = 0;
        while (SquaredDistance(gradationUI->vertexColors[v], target) >= kSameColor) {
            // With less motion asked for, the colours hold where they are.
            while (engine::Application::reduceMotion()) co_await engine::NextFrame();
            if (v >= static_cast<int>(gradationUI->vertexColors.size())) break;
            // The factor is 0 on the first pass, 0.5 after half of kChangeSeconds, and is held at
            // 1 from then on. Frames spent in the wait above add nothing to lerpTime.
            gradationUI->vertexColors[v] =
                engine::Color::Lerp(start, target, engine::Mathf::Clamp01(lerpTime / kChangeSeconds));
            lerpTime += engine::Time::deltaTime();
            gradationUI->Apply();
            co_await engine::NextFrame();
            // Someone may have shortened the array while the task waited.
            if (v >= static_cast<int>(gradationUI->vertexColors.size())) break;
        }
        // Gives up the frame even when the target was already close enough to skip the fade;
        // without it such rounds would run on without yielding.
        co_await engine::NextFrame();
    }
}
