#include "editor/CornerLayout.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

using engine::Rect;

namespace {

float AreaOf(const Rect& r) {
    return std::max(0.0f, r.width) * std::max(0.0f, r.height);
}

Rect Inflate(const Rect& r, float by) {
    return Rect(r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by);
}

}  // namespace

CornerLayout::Placement CornerLayout::Place(const Rect& s, const Rect& area, float canvasWidth) const {
    Placement p;
    std::vector<Rect> taken;
    // Beside the square: in its area with the margin kept, clear of the
    // square and of the controls placed before.
    auto free = [&](const Rect& r) {
        constexpr float kSlack = 0.01f;
        if (r.width <= 0 || r.height <= 0) return false;
        if (r.x < area.x + margin - kSlack || r.xMax() > area.xMax() - margin + kSlack ||
            r.y < area.y + margin - kSlack || r.yMax() > area.yMax() - margin + kSlack)
            return false;
        if (r.Overlaps(s)) return false;
        return std::none_of(taken.begin(), taken.end(),
                            [&](const Rect& t) { return r.Overlaps(Inflate(t, gap - kSlack)); });
    };
    auto first = [&](std::initializer_list<Rect> candidates) -> std::optional<Rect> {
        for (const Rect& r : candidates)
            if (free(r)) return r;
        return std::nullopt;
    };

    // The menu button: left of the square's top, at the top of the area above
    // the square's left end, or in the square's top-left corner.
    const engine::Vector2 m = menuSize;
    const std::optional<Rect> menu = first({Rect(s.x - gap - m.x, s.yMax() - margin - m.y, m.x, m.y),
                                            Rect(s.x + margin, area.yMax() - margin - m.y, m.x, m.y)});
    p.menuBeside = menu.has_value();
    p.menu = menu.value_or(Rect(s.x + margin, s.yMax() - margin - m.y, m.x, m.y));
    taken.push_back(p.menu);

    // The unlock button, as wide as the room allows up to its own width:
    // right of the square's top, beside the menu button above the square,
    // under the menu button (beside the square or above it), under the
    // square's left end, or in the square's top-right corner.
    const float hU = unlockHeight;
    auto sized = [&](float left, float right, float y, bool alignRight) {
        const float w = std::min(unlockWidth, right - left);
        if (w < unlockMinWidth) return Rect();
        return Rect(alignRight ? right - w : left, y, w, hU);
    };
    const float menuRowLeft = p.menuBeside ? p.menu.xMax() + gap : area.x + margin;
    const float underMenuLeft = p.menuBeside ? p.menu.x : area.x + margin;
    const float underMenuRight = p.menuBeside && p.menu.xMax() <= s.x ? s.x - gap : s.xMax() - margin;
    const std::optional<Rect> unlock =
        first({sized(s.xMax() + gap, area.xMax() - margin, s.yMax() - margin - hU, false),
               sized(menuRowLeft, area.xMax() - margin, p.menu.yMax() - hU, true),
               sized(underMenuLeft, underMenuRight, p.menu.y - gap - hU, false),
               sized(s.x + margin, s.xMax() - margin, s.y - gap - hU, false)});
    p.unlockBeside = unlock.has_value();
    if (unlock) {
        p.unlock = *unlock;
    } else {
        const float right = std::min(canvasWidth, area.xMax()) - margin;
        const float left = p.menuBeside ? s.x + margin : p.menu.xMax() + gap;
        const float w = std::clamp(right - left, 0.0f, unlockWidth);
        p.unlock = Rect(right - w, s.yMax() - margin - hU, w, hU);
    }
    taken.push_back(p.unlock);

    // The undo row: right of the square's bottom, under its right end, left
    // of its bottom, above its right end, or in its bottom-right corner.
    const engine::Vector2 h = historySize;
    const std::optional<Rect> history = first({Rect(s.xMax() + gap, s.y + margin, h.x, h.y),
                                               Rect(s.xMax() - margin - h.x, s.y - gap - h.y, h.x, h.y),
                                               Rect(s.x - gap - h.x, s.y + margin, h.x, h.y),
                                               Rect(s.xMax() - margin - h.x, s.yMax() + gap, h.x, h.y)});
    p.historyBeside = history.has_value();
    p.history = history.value_or(Rect(s.xMax() - margin - h.x, s.y + margin, h.x, h.y));
    taken.push_back(p.history);

    p.covered = Covered(p, s, true);
    return p;
}

float CornerLayout::Covered(const Placement& p, const Rect& square, bool unlockShown) {
    float covered = 0;
    if (!p.menuBeside) covered += AreaOf(p.menu.Intersect(square));
    if (!p.historyBeside) covered += AreaOf(p.history.Intersect(square));
    if (unlockShown && !p.unlockBeside) covered += AreaOf(p.unlock.Intersect(square));
    return covered;
}

Rect CornerLayout::PlaceSquare(const Rect& area, float side, float canvasWidth) const {
    const float freeX = std::max(0.0f, area.width - side), freeY = std::max(0.0f, area.height - side);
    // Centred first, so that a tie keeps the square in the middle.
    const float along[] = {0.5f, 0, 1};
    Rect best(area.x + freeX / 2, area.y + freeY / 2, side, side);
    float least = Place(best, area, canvasWidth).covered;
    for (float fx : along)
        for (float fy : along) {
            if ((fx != 0.5f && freeX <= 0) || (fy != 0.5f && freeY <= 0)) continue;
            const Rect square(area.x + freeX * fx, area.y + freeY * fy, side, side);
            const float covered = Place(square, area, canvasWidth).covered;
            if (covered < least - 0.5f) {
                least = covered;
                best = square;
            }
        }
    return best;
}
