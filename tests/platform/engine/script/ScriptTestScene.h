#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Canvas.h"

namespace scripttest {

// A root canvas whose layout units are screen pixels, so the rectangles a test
// writes are the rectangles on screen.
inline engine::GameObject* PixelCanvas(engine::Engine& e) {
    engine::GameObject* root = e.CreateRoot("Canvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {static_cast<float>(e.screenWidth), static_cast<float>(e.screenHeight)};
    canvas->Apply(e.screenWidth, e.screenHeight);
    return root;
}

// A child covering (x, y, w, h) of its parent, measured from the parent's lower-left corner.
inline engine::GameObject* Box(engine::GameObject* parent, const std::string& name, engine::Rect r) {
    engine::GameObject* o = parent->CreateChild(name);
    engine::RectTransform& t = o->transform();
    t.anchorMin = t.anchorMax = t.pivot = {0, 0};
    t.anchoredPosition = {r.x, r.y};
    t.sizeDelta = {r.width, r.height};
    return o;
}

}  // namespace scripttest
