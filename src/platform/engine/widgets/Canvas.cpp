/*
 * Fits canvas roots to the screen by scaling them, on waking and whenever UpdateAll is called.
 */
#include "platform/engine/widgets/Canvas.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

float Canvas::scaleFactor() const {
    return rectTransform().localScale.y;
}

void Canvas::Apply(int w, int h) {
    float refShort = std::min(referenceResolution.x, referenceResolution.y);
    float s = static_cast<float>(std::min(w, h)) / refShort;
    // A zero-sized screen would make s zero, and the size below divides by it.
    if (s <= 0) s = 1;
    RectTransform& t = rectTransform();
    t.anchorMin = t.anchorMax = {0.5f, 0.5f};
    t.pivot = {0.5f, 0.5f};
    t.localScale = {s, s, 1};
    t.localRotation = 0;
    // With the 1080 x 1920 reference, a 1440 x 720 screen gives s = 2/3 and a size of 2160 x 1080.
    t.sizeDelta = {w / s, h / s};
    t.anchoredPosition = {w / 2.0f, h / 2.0f};
}

void Canvas::Awake() {
    if (Engine* e = gameObject()->engine()) Apply(e->screenWidth, e->screenHeight);
}

void Canvas::UpdateAll(Engine& engine) {
    for (auto& r : engine.roots())
        if (auto* c = r->GetComponent<Canvas>()) c->Apply(engine.screenWidth, engine.screenHeight);
}

}  // namespace engine
