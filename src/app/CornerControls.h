#pragma once

#include "platform/engine/Component.h"

class Layers;

namespace engine {
class GameObject;
}

// Puts the controls of the avatar square's corners where the editor's
// arrangement places them (CornerLayout): the menu button with its menu card
// under it, the undo row and the unlock button (while it shows). Those that
// sit in the square are made smaller, all alike and down to a size that can
// still be touched, until together they cover at most a fifth of it, so that
// the avatar stays in view. It sits on an object over the whole canvas,
// created after the controls' own parents so that those are in place when it
// runs; the controls keep their parents, and so their drawing order.
class CornerControls : public engine::ComponentOf<CornerControls> {
  public:
    Layers* layers = nullptr;
    engine::GameObject* menuButton = nullptr;
    engine::GameObject* menuPanel = nullptr;
    engine::GameObject* historyRow = nullptr;
    engine::GameObject* unlockButton = nullptr;
    // How much of the square the controls in it may cover together.
    float maxCover = 0.2f;

    void Layout();

  protected:
    void LateUpdate() override { Layout(); }
};
