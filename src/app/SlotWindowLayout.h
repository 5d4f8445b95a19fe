#pragma once

#include "platform/engine/Component.h"

namespace engine {
class GridLayoutGroup;
class RectTransform;
}  // namespace engine

// Sizes the save and load window's card for the screen: as wide as the
// screen allows up to `maxWidth`, and as tall as its header, its slot grid and
// its footer need, up to the screen's height less the margins, where the grid
// starts to scroll. So ten slots sit in a compact card on a phone in either
// orientation, and a hundred fill the screen and scroll. The window is laid
// out when it is shown and after every frame's updates while it is.
class SlotWindowLayout : public engine::ComponentOf<SlotWindowLayout> {
  public:
    engine::RectTransform* card = nullptr;
    engine::GridLayoutGroup* grid = nullptr;
    float margin = 40;
    float maxWidth = 1600;
    // Layout units above and below the scrolling grid.
    float headerHeight = 0;
    float footerHeight = 0;

    void Layout();

  protected:
    void OnEnable() override { Layout(); }
    void LateUpdate() override { Layout(); }
};
