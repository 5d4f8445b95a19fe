/*
 * Places objects by writing their RectTransform directly. Area and Box each create a child and
 * position it, while Fill and MirrorX work on an object that already exists, so a mirrored child
 * is built first and flipped afterwards.
 */
#include "platform/engine/widgets/Builders.h"

#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Image.h"

namespace engine::build {

GameObject* Area(GameObject* parent, const std::string& name, Vector2 min, Vector2 max, Vector2 offsetMin,
                 Vector2 offsetMax) {
    GameObject* o = parent->CreateChild(name);
    RectTransform& t = o->transform();
    t.anchorMin = min;
    t.anchorMax = max;
    t.pivot = {0.5f, 0.5f};
    t.sizeDelta = {0, 0};
    t.anchoredPosition = {0, 0};
    t.SetOffsetMin(offsetMin);
    t.SetOffsetMax(offsetMax);
    return o;
}

GameObject* Box(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 position) {
    GameObject* o = parent->CreateChild(name);
    RectTransform& t = o->transform();
    t.anchorMin = t.anchorMax = anchor;
    // With the pivot on the anchor and no position, a box at {1, 1} sits flush inside the parent's
    // top right corner.
    t.pivot = anchor;
    t.sizeDelta = size;
    t.anchoredPosition = position;
    return o;
}

Image* Fill(GameObject* obj, Color color, float cornerRadius) {
    auto* img = obj->AddComponent<Image>();
    img->color = color;
    img->cornerRadius = cornerRadius;
    return img;
}

void MirrorX(GameObject* obj) {
    if (!obj) return;
    RectTransform& t = obj->transform();
    // Both offsets are read before the anchors change, since they are measured from them. Anchors
    // 0 to 0.3 become 0.7 to 1, and x offsets 10 and -5 become 5 and -10.
    const Vector2 low = t.offsetMin(), high = t.offsetMax();
    const Vector2 anchorMin{1 - t.anchorMax.x, t.anchorMin.y}, anchorMax{1 - t.anchorMin.x, t.anchorMax.y};
    t.anchorMin = anchorMin;
    t.anchorMax = anchorMax;
    t.pivot.x = 1 - t.pivot.x;
    t.SetOffsetMin({-high.x, low.y});
    t.SetOffsetMax({-low.x, high.y});
}

}  // namespace engine::build
