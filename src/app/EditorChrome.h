#pragma once

#include "platform/engine/Component.h"

class Layers;

// Small behaviours of the editor screen that belong to no subsystem: a tap
// outside the open menu closes it, the menu narrows to the avatar square it
// sits on, and a first start shows a coloured avatar rather than the white
// line art every layer starts with. (The back key belongs to the menu
// controller.)
class EditorChrome : public engine::ComponentOf<EditorChrome> {
  public:
    Layers* layers = nullptr;
    engine::GameObject* menuPanel = nullptr;
    // Active while the menu is open; a tap on it closes the menu.
    engine::GameObject* menuOutside = nullptr;
    float menuWidth = 520;

    void OnCloned(const engine::CloneMap& map) override;

  protected:
    void Start() override;
    void LateUpdate() override;
};
