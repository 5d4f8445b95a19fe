#include "app/AvatarFrame.h"

#include <algorithm>

#include "platform/engine/Engine.h"

using namespace engine;

void AvatarFrame::Fit() {
    GameObject* parent = gameObject()->parent();
    if (!parent) return;
    Vector2 screen = parent->transform().rect().size();
    RectTransform& t = rectTransform();
    bool landscape = screen.x > screen.y;
    float side = std::min(screen.x, screen.y);
    Vector2 anchor = landscape ? Vector2{1, 0.5f} : Vector2{0.5f, 1};
    t.anchorMin = t.anchorMax = anchor;
    t.pivot = anchor;
    t.anchoredPosition = {0, 0};
    t.sizeDelta = {kAvatarSide, kAvatarSide};
    float s = side / kAvatarSide;
    t.localScale = {s, s, 1};
}
