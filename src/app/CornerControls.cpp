#include "app/CornerControls.h"

#include <algorithm>
#include <cmath>

#include "editor/Layers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Canvas.h"

using namespace engine;

namespace {

// The menu card hangs this far under the menu button, keeps this far from the
// screen's edges, and is this wide with one column of entries.
constexpr float kMenuDrop = 20;
constexpr float kMenuEdge = 24;
constexpr float kMenuCardWidth = 520 + 2 * 32;

// A control's rectangle made smaller towards the corner it keeps (0 for the
// left or lower edge, 1 for the right or upper one).
Rect ShrinkTowards(const Rect& r, float scale, Vector2 corner) {
    const float w = r.width * scale, h = r.height * scale;
    return Rect(r.x + (r.width - w) * corner.x, r.y + (r.height - h) * corner.y, w, h);
}

}  // namespace

void CornerControls::Layout() {
    if (!layers || !layers->canvas) return;
    Engine* e = gameObject()->engine();
    const float unit = layers->canvas->scaleFactor();
    if (!e || unit <= 0) return;
    const RectTransform& canvasTransform = layers->canvas->rectTransform();
    const Rect screen = canvasTransform.WorldRect();
    const float canvasWidth = canvasTransform.rect().width;
    const EditorLayout::Arrangement a = layers->CurrentArrangement();
    const Rect square(a.avatarCenter.x - a.avatarSide / 2, a.avatarCenter.y - a.avatarSide / 2, a.avatarSide,
                      a.avatarSide);
    const CornerLayout::Placement& p = a.corners;
    const bool unlockShown = unlockButton && unlockButton->activeSelf();

    // The undo buttons are the smallest: they shrink no further than a touch target.
    const float leastScale =
        std::min(1.0f, e->MinTouchPixels() / unit / layers->layout.corners.historySize.y);
    const float covered = CornerLayout::Covered(p, square, unlockShown);
    const float allowed = maxCover * a.avatarSide * a.avatarSide;
    const float inSquare =
        covered > allowed ? std::clamp(std::sqrt(allowed / covered), leastScale, 1.0f) : 1.0f;

    // A rectangle of canvas units becomes the control's place in its parent.
    auto originOf = [&](const GameObject* control) {
        const Rect parent = control->parent()->transform().WorldRect();
        return Vector2{(parent.x - screen.x) / unit, (parent.y - screen.y) / unit};
    };
    auto put = [&](GameObject* control, Rect r, bool beside, Vector2 corner) {
        if (!control || !control->parent()) return;
        const float scale = beside ? 1.0f : inSquare;
        const Vector2 size{r.width, r.height};
        r = ShrinkTowards(r, scale, corner);
        RectTransform& t = control->transform();
        const Vector2 position =
            Vector2{r.x + r.width * corner.x, r.y + r.height * corner.y} - originOf(control);
        if (t.anchorMin != Vector2{0, 0} || t.anchorMax != Vector2{0, 0}) t.anchorMin = t.anchorMax = {0, 0};
        if (t.pivot != corner) t.pivot = corner;
        if (t.sizeDelta != size) t.sizeDelta = size;
        if (t.anchoredPosition != position) t.anchoredPosition = position;
        if (t.localScale.x != scale || t.localScale.y != scale) t.localScale = {scale, scale, 1};
    };
    put(menuButton, p.menu, p.menuBeside, {0, 1});
    put(historyRow, p.history, p.historyBeside, {1, 0});
    if (unlockShown) put(unlockButton, p.unlock, p.unlockBeside, {1, 1});

    if (menuPanel && menuPanel->parent() && menuButton) {
        // The card hangs under the button (from its right end, right to
        // left), moved as far as it needs to keep its column on the screen;
        // its size is the menu's own (MenuPanel).
        const Rect button = ShrinkTowards(p.menu, p.menuBeside ? 1.0f : inSquare, {0, 1});
        const float start = layers->layout.rightToLeft ? button.xMax() - kMenuCardWidth : button.x;
        const float x = std::max(kMenuEdge, std::min(start, canvasWidth - kMenuEdge - kMenuCardWidth));
        const Vector2 position = Vector2{x, button.y - kMenuDrop} - originOf(menuPanel);
        RectTransform& t = menuPanel->transform();
        if (t.anchorMin != Vector2{0, 0} || t.anchorMax != Vector2{0, 0}) t.anchorMin = t.anchorMax = {0, 0};
        if (t.pivot != Vector2{0, 1}) t.pivot = {0, 1};
        if (t.anchoredPosition != position) t.anchoredPosition = position;
    }
}
