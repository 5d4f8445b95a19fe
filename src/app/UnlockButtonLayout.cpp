#include "app/UnlockButtonLayout.h"

#include <algorithm>

#include "editor/Layers.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"

using namespace engine;

void UnlockButtonLayout::Layout() {
    if (!button) return;
    const Vector2 canvas = rectTransform().rect().size();
    float avatarLeft = 0;
    float avatarTop = canvas.y;
    if (layers) {
        const EditorLayout::Arrangement a = layers->CurrentArrangement();
        avatarLeft = a.avatarCenter.x - a.avatarSide / 2;
        avatarTop = a.avatarCenter.y + a.avatarSide / 2;
    }
    const float room = canvas.x - margin - (avatarLeft + menuButtonRight + gap);
    RectTransform& t = button->transform();
    t.anchorMin = t.anchorMax = t.pivot = {1, 1};
    const Vector2 size{std::max(0.0f, std::min(maxWidth, room)), t.sizeDelta.y};
    const Vector2 position{-margin, avatarTop - canvas.y - margin};
    if (t.sizeDelta != size) t.sizeDelta = size;
    if (t.anchoredPosition != position) t.anchoredPosition = position;
}

void UnlockButtonLayout::OnCloned(const CloneMap& map) {
    layers = map.Remap(layers);
    button = map.Remap(button);
}
