#pragma once

#include <vector>

#include "platform/engine/Component.h"

class Layers;
namespace engine {
class GameObject;
}

// Small behaviours of the editor screen that belong to no subsystem: the back
// key closes the open panel, a tap outside the open menu closes it, the menu
// narrows to the avatar square it sits on, and a first start shows a coloured
// avatar rather than the white line art every layer starts with.
class EditorChrome : public engine::ComponentOf<EditorChrome> {
  public:
    Layers* layers = nullptr;
    // Closed by the back key, the first open one in this order.
    std::vector<engine::GameObject*> panels;
    engine::GameObject* menuPanel = nullptr;
    // Active while the menu is open; a tap on it closes the menu.
    engine::GameObject* menuOutside = nullptr;
    float menuWidth = 520;

    void OnCloned(const engine::CloneMap& map) override;

  protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
};
