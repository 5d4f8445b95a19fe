#pragma once

#include "platform/engine/Component.h"

class Layers;

// Small behaviours of the editor screen that belong to no subsystem: a first
// start shows a coloured avatar rather than the white line art every layer
// starts with. (The back key belongs to the menu controller.)
class EditorChrome : public engine::ComponentOf<EditorChrome> {
  public:
    Layers* layers = nullptr;

    void OnCloned(const engine::CloneMap& map) override;

  protected:
    void Start() override;
};
