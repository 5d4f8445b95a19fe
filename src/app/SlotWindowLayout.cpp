/*
 * Fits the window's card to the current screen and slot count, then lays out the grid inside it.
 * Nothing is remembered between calls.
 */
#include "app/SlotWindowLayout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/GridLayoutGroup.h"

using namespace engine;

void SlotWindowLayout::Layout() {
    if (!card || !grid) return;
    const Vector2 screen = rectTransform().rect().size();
    // With the default margin, a 1080 unit screen gives 1000, and a 2400 unit one is capped at
    // 1600.
    const float width = std::max(1.0f, std::min(screen.x - 2 * margin, maxWidth));
    int slots = 0;
    for (const auto& child : grid->gameObject()->children())
        if (child->activeSelf() && !child->isDestroyed()) ++slots;
    const float wanted = headerHeight + grid->PreferredHeight(width, slots) + footerHeight;
    const float height = std::max(1.0f, std::min(screen.y - 2 * margin, wanted));
    card->anchorMin = card->anchorMax = card->pivot = {0.5f, 0.5f};
    card->anchoredPosition = {0, 0};
    card->sizeDelta = {width, height};
    // Runs last, because the grid's space depends on the card size just set.
    grid->Layout();
}
