/*
 * Works out the row's place afresh on enabling and in each late update, starting from the corner
 * inside the parent square and moving outside only when the square is too short. World
 * measurements are divided by the unit, so every comparison is in layout units.
 */
#include "app/CornerButtons.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"

using namespace engine;

void CornerButtons::Place() {
    GameObject* square = gameObject()->parent();
    Engine* e = gameObject()->engine();
    if (!square || !e) return;
    RectTransform& t = rectTransform();
    const Rect local = square->transform().rect();
    const Rect world = square->transform().WorldRect();
    if (local.width <= 0 || world.width <= 0) return;
    // Screen pixels per layout unit.
    const float unit = world.width / local.width;
    const Vector2 size = t.sizeDelta;

    Vector2 anchor{1, 0}, pivot{1, 0}, position{-margin, margin};
    // With the default reserve of 180 and margin of 36, a row 120 high needs a square at least 336
    // high.
    if (local.height < topReserve + size.y + margin) {
        const float screenWidth = static_cast<float>(e->screenWidth) / unit;
        const float right = screenWidth - world.xMax() / unit;
        const float left = world.x / unit;
        // The right side wins when both have room; with neither, the corner placement stands.
        if (right >= size.x + 2 * margin) {
            pivot = {0, 0};
            position = {margin, 0};
        } else if (left >= size.x + 2 * margin) {
            anchor = {0, 0};
            position = {-margin, 0};
        }
    }
    if (t.anchorMin != anchor || t.anchorMax != anchor) t.anchorMin = t.anchorMax = anchor;
    if (t.pivot != pivot) t.pivot = pivot;
    if (t.anchoredPosition != position) t.anchoredPosition = position;
}
