/*
 * Fits the unlock button beside the avatar on every LateUpdate, working in this object's own units
 * with y upwards. It measures the room right and left of the avatar square, tests each place
 * against the control to avoid, and then writes the anchors, size and position that changed.
 * Without layers the square counts as starting at the left edge and reaching the canvas top.
 */
#include "app/UnlockButtonLayout.h"

#include <algorithm>

#include "editor/Layers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"

using namespace engine;

void UnlockButtonLayout::Layout() {
    if (!button) return;
    RectTransform& own = rectTransform();
    const Vector2 canvas = own.rect().size();
    float avatarLeft = 0;
    float avatarTop = canvas.y;
    if (layers) {
        const EditorLayout::Arrangement a = layers->CurrentArrangement();
        avatarLeft = a.avatarCenter.x - a.avatarSide / 2;
        avatarTop = a.avatarCenter.y + a.avatarSide / 2;
    }
    RectTransform& t = button->transform();
    const float height = t.sizeDelta.y;
    const float top = avatarTop - margin;

    // The other control's rectangle in this object's units, from its lower-left corner.
    Rect taken;
    bool anyTaken = false;
    if (avoid && avoid->gameObject() && avoid->gameObject()->activeInHierarchy()) {
        const Rect world = avoid->WorldRect();
        const Rect mine = own.WorldRect();
        // World units per canvas unit: 540 over 1080 gives 0.5, so a world offset of 100 becomes
        // 200 here.
        const float unit = canvas.x > 0 ? mine.width / canvas.x : 1;
        if (unit > 0) {
            taken = Rect((world.x - mine.x) / unit, (world.y - mine.y) / unit, world.width / unit,
                         world.height / unit);
            anyTaken = true;
        }
    }
    auto clear = [&](float x, float width) {
        if (!anyTaken) return true;
        const Rect r(x - gap, top - height - gap, width + 2 * gap, height + 2 * gap);
        return !r.Overlaps(taken);
    };

    // The top-right corner of the screen, right of the menu button.
    const float rightRoom = canvas.x - margin - (avatarLeft + menuButtonRight + gap);
    // With a canvas 1080 wide, avatarLeft 500 and the default fields, 1080 - 36 - (500 + 164 + 24)
    // leaves 356.
    const float rightWidth = std::max(0.0f, std::min(maxWidth, rightRoom));
    // The free screen left of the square.
    const float leftWidth = std::max(0.0f, std::min(maxWidth, avatarLeft - margin - gap));
    bool left = false;
    // The left place must be both wide enough and clear; otherwise the button stays right, even if
    // narrow or overlapping.
    if (rightWidth < minWidth || !clear(canvas.x - margin - rightWidth, rightWidth))
        left = leftWidth >= minWidth && clear(margin, leftWidth);

    const Vector2 anchor = left ? Vector2{0, 1} : Vector2{1, 1};
    const Vector2 size{left ? leftWidth : rightWidth, height};
    // Measured from the top anchor, so y is negative below the canvas top.
    const Vector2 position{left ? margin : -margin, top - canvas.y};
    if (t.anchorMin != anchor || t.anchorMax != anchor) t.anchorMin = t.anchorMax = anchor;
    if (t.pivot != anchor) t.pivot = anchor;
    if (t.sizeDelta != size) t.sizeDelta = size;
    if (t.anchoredPosition != position) t.anchoredPosition = position;
}
