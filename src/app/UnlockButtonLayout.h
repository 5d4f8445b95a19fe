#pragma once

#include "platform/engine/Component.h"

class Layers;

namespace engine {
class RectTransform;
}

// Places the unlock button level with the menu button on the avatar square:
// at the screen's top-right corner, as wide as its caption wants up to
// `maxWidth` but never reaching the menu button, and so using the free screen
// beside a small square. Where that corner is taken (the undo row moved
// beside a small square) or too narrow, it goes to the free screen left of
// the square instead. The object it sits on covers the editor's canvas.
class UnlockButtonLayout : public engine::ComponentOf<UnlockButtonLayout> {
  public:
    UnlockButtonLayout() = default;
    // Never on a template, so never copied.
    UnlockButtonLayout(const UnlockButtonLayout&) = delete;

    Layers* layers = nullptr;
    engine::GameObject* button = nullptr;
    // Another control of the corner to keep clear of (the undo row), if any.
    engine::RectTransform* avoid = nullptr;
    float maxWidth = 440;
    // Narrower than this, a caption of two words no longer reads.
    float minWidth = 260;
    float margin = 36;
    // The menu button's right edge from the avatar square's left edge, and the gap kept to it.
    float menuButtonRight = 36 + 128;
    float gap = 24;

    void Layout();

  protected:
    void LateUpdate() override { Layout(); }
};
