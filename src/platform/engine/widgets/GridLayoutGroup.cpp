/*
 * Lays out a grid from the object's current width: the width gives the column count, that gives
 * the cell size, and both give the positions and the total height. Layout and PreferredHeight go
 * through the same two helpers, so the height agrees with the rows placed. Nothing is kept between
 * calls, so each run works from the current children and settings.
 */
#include "platform/engine/widgets/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace engine {

int GridLayoutGroup::ColumnsFor(float width) const {
    const float inner = width - padding.left - padding.right;
    const float step = std::max(1.0f, minCellWidth) + spacing.x;
    // n columns have n - 1 gaps, so one gap is added to the width to divide by whole steps: 700
    // wide with the defaults gives 720 / 220, so 3 columns of 220.
    const int columns = static_cast<int>(std::floor((inner + spacing.x) / step));
    return std::max(1, columns);
}

Vector2 GridLayoutGroup::CellSizeFor(float width) const {
    const int columns = ColumnsFor(width);
    const float inner = width - padding.left - padding.right;
    float cell = (inner - static_cast<float>(columns - 1) * spacing.x) / static_cast<float>(columns);
    // The upper bound is kept at 1 or more because std::clamp needs its bounds in order.
    cell = std::clamp(cell, 1.0f, std::max(1.0f, maxCellWidth));
    return {cell, cell * heightPerWidth};
}

float GridLayoutGroup::PreferredHeight(float width, int count) const {
    const int rows = count > 0 ? (count + ColumnsFor(width) - 1) / ColumnsFor(width) : 0;
    const float cellHeight = CellSizeFor(width).y;
    const float cells =
        rows > 0 ? static_cast<float>(rows) * cellHeight + static_cast<float>(rows - 1) * spacing.y : 0;
    return padding.top + cells + padding.bottom;
}

void GridLayoutGroup::Layout() {
    GameObject* owner = gameObject();
    if (!owner) return;
    RectTransform& self = rectTransform();
    const float width = self.rect().width;
    const int columns = ColumnsFor(width);
    const Vector2 cell = CellSizeFor(width);
    const float rowWidth = static_cast<float>(columns) * cell.x + static_cast<float>(columns - 1) * spacing.x;
    const float inner = width - padding.left - padding.right;
    const float left = padding.left + std::max(0.0f, (inner - rowWidth) / 2);

    int placed = 0;
    for (const auto& child : owner->children()) {
        // Skipped children don't advance the count, so they leave no hole.
        if (!child->activeSelf() || child->isDestroyed()) continue;
        const int row = placed / columns;
        // From the right, the first of three goes to column 2, and a short last row stays at the
        // right.
        const int column = rightToLeft ? columns - 1 - placed % columns : placed % columns;
        RectTransform& t = child->transform();
        t.anchorMin = t.anchorMax = {0, 1};
        t.pivot = {0, 1};
        t.sizeDelta = cell;
        t.anchoredPosition = {left + static_cast<float>(column) * (cell.x + spacing.x),
                              -(padding.top + static_cast<float>(row) * (cell.y + spacing.y))};
        ++placed;
    }
    // Only the height changes, so the columns worked out from the width still hold.
    if (fitHeight)
        self.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, PreferredHeight(width, placed));
}

}  // namespace engine
