/*
 * Sizes the game panel and places its square cards from the current screen size. Layout measures
 * the free area in layout units, asks Choose for the grid with the largest card, then writes panel
 * and card transforms. It runs on enable and again in every LateUpdate, so a resize or a changed
 * banner strip is picked up without a notification.
 */
#include "app/MemoryGameLayout.h"

#include <algorithm>

#include "editor/Layers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"

using namespace engine;

MemoryGameLayout::Grid MemoryGameLayout::Choose(float width, float height, int count) const {
    Grid best;
    best.card = -1;
    // Four columns first: a square screen keeps the 4 x 4 field.
    for (int columns : {4, 8, 2}) {
        // Rounds up, so a part-filled last row still gets its height: 18 cards in 4 columns need 5
        // rows.
        const int rows = (count + columns - 1) / columns;
        const float across = (width - 2 * padding - static_cast<float>(columns - 1) * gap) / columns;
        const float down = (height - headerHeight - 2 * padding - static_cast<float>(rows - 1) * gap) /
                           static_cast<float>(rows);
        const float card = std::clamp(std::min(across, down), 0.0f, maxCard);
        // A later arrangement must win by more than half a unit, so near ties keep the earlier
        // one. Starting from -1 lets the first pass even when its card is clamped to 0.
        if (card > best.card + 0.5f) best = {columns, rows, card};
    }
    return best;
}

void MemoryGameLayout::Layout() {
    if (!panel || cards.empty()) return;
    const Vector2 screen = rectTransform().rect().size();
    const float scale = std::max(rectTransform().lossyScale().y, 1e-6f);
    const float strip = layers ? static_cast<float>(layers->BannerStripHeight()) / scale : 0;
    const Grid g =
        Choose(screen.x - 2 * margin, screen.y - strip - 2 * margin, static_cast<int>(cards.size()));
    const float fieldWidth = g.columns * g.card + static_cast<float>(g.columns - 1) * gap;
    const float fieldHeight = g.rows * g.card + static_cast<float>(g.rows - 1) * gap;
    panel->anchorMin = panel->anchorMax = panel->pivot = {0.5f, 0.5f};
    // Centred in what the strip leaves: a strip of 100 lifts the panel by 50.
    panel->anchoredPosition = {0, strip / 2};
    panel->sizeDelta = {fieldWidth + 2 * padding, headerHeight + fieldHeight + 2 * padding};
    for (size_t k = 0; k < cards.size(); ++k) {
        RectTransform* t = cards[k];
        if (!t) continue;
        const int column = static_cast<int>(k) % g.columns;
        const int row = static_cast<int>(k) / g.columns;
        t->anchorMin = t->anchorMax = {0, 1};
        t->pivot = {0, 1};
        t->sizeDelta = {g.card, g.card};
        t->anchoredPosition = {padding + column * (g.card + gap),
                               -headerHeight - padding - row * (g.card + gap)};
    }
}
