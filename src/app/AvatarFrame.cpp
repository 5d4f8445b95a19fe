/*
 * Recomputes the object's anchors, pivot, size and scale on every call from the parent's size or,
 * when `layers` is set, from the editor's arrangement, so a changed screen needs no event.
 */
#include "app/AvatarFrame.h"

#include <algorithm>

#include "editor/Layers.h"
#include "platform/engine/Engine.h"

using namespace engine;

void AvatarFrame::Fit() {
    GameObject* parent = gameObject()->parent();
    if (!parent) return;
    const Vector2 screen = parent->transform().rect().size();
    float side = std::min(screen.x, screen.y);
    // A 1920 x 1080 parent gives side 1080 and centre (1380, 540).
    Vector2 center = screen.x > screen.y ? Vector2{screen.x - side / 2, screen.y / 2}
                                         : Vector2{screen.x / 2, screen.y - side / 2};
    if (layers) {
        const EditorLayout::Arrangement a = layers->CurrentArrangement();
        side = a.avatarSide;
        center = a.avatarCenter;
    }
    RectTransform& t = rectTransform();
    t.anchorMin = t.anchorMax = {0, 0};
    t.pivot = {0.5f, 0.5f};
    t.anchoredPosition = center;
    if (scaleContent) {
        t.sizeDelta = {kAvatarSide, kAvatarSide};
        // A 512-unit square gives 0.5.
        const float s = side / kAvatarSide;
        t.localScale = {s, s, 1};
    } else {
        t.sizeDelta = {side, side};
        t.localScale = {1, 1, 1};
    }
}
