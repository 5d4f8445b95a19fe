/*
 * Draws the stops as adjoining quads, each blending one stop into the next, with color and tint
 * multiplied into every stop.
 */
#include "platform/engine/widgets/Gradient.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneRenderer.h"

namespace engine {

void Gradient::Draw(DrawContext& ctx) const {
    if (vertexColors.empty()) return;
    const RectTransform& t = rectTransform();
    Rect r = t.rect();
    Color m = color * tint;
    if (corners && vertexColors.size() == 4) {
        ctx.DrawQuadColors(
            t, r, {vertexColors[0] * m, vertexColors[1] * m, vertexColors[2] * m, vertexColors[3] * m});
        return;
    }
    size_t n = vertexColors.size();
    // One stop has no neighbour to blend with, and the loop below would draw nothing for it.
    if (n == 1) {
        ctx.DrawRect(t, r, nullptr, {0, 0, 1, 1}, vertexColors[0] * m, 0);
        return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // Three stops over a width of 300 give bands from 0 to 150 and from 150 to 300.
        float f0 = static_cast<float>(i) / (n - 1), f1 = static_cast<float>(i + 1) / (n - 1);
        Color a = vertexColors[i] * m, b = vertexColors[i + 1] * m;
        if (direction == Direction::Horizontal) {
            Rect band(r.x + r.width * f0, r.y, r.width * (f1 - f0), r.height);
            ctx.DrawQuadColors(t, band, {a, a, b, b});
        } else {
            Rect band(r.x, r.y + r.height * f0, r.width, r.height * (f1 - f0));
            // Corners go lower left, upper left, upper right, lower right, so a is the bottom
            // edge.
            ctx.DrawQuadColors(t, band, {a, b, b, a});
        }
    }
}

}  // namespace engine
