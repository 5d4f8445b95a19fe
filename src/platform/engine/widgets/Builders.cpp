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

}  // namespace engine::build
