#pragma once

#include "platform/engine/Component.h"

class Layers;

// Keeps the unlock button at the screen's top-right corner, level with the
// menu button on the avatar square, as wide as its caption wants up to
// `maxWidth` but never reaching the menu button: on a small square it uses
// the free screen beside the square, so the caption keeps a readable size.
// The object it sits on covers the editor's canvas.
class UnlockButtonLayout : public engine::ComponentOf<UnlockButtonLayout> {
  public:
    Layers* layers = nullptr;
    engine::GameObject* button = nullptr;
    float maxWidth = 440;
    float margin = 36;
    // The menu button's right edge from the avatar square's left edge, and the gap kept to it.
    float menuButtonRight = 36 + 128;
    float gap = 24;

    void Layout();
    void OnCloned(const engine::CloneMap& map) override;

  protected:
    void LateUpdate() override { Layout(); }
};
