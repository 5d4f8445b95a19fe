#pragma once

#include <vector>

#include "platform/engine/Component.h"

class Layers;
class Rater;
namespace engine {
class GameObject;
}

// Small behaviours of the editor screen that belong to no subsystem: the back
// key closes the open panel, and a first start shows a coloured avatar rather
// than the white line art every layer starts with. On the rating panel the
// back key is its cancel: the user put the question off.
class EditorChrome : public engine::ComponentOf<EditorChrome> {
  public:
    Layers* layers = nullptr;
    // Closed by the back key, the first open one in this order.
    std::vector<engine::GameObject*> panels;
    Rater* rater = nullptr;

    void OnCloned(const engine::CloneMap& map) override;

  protected:
    void Start() override;
    void Update() override;
};
