#pragma once

#include "platform/engine/Component.h"

// Keeps a row of buttons (undo and redo) in the avatar square's bottom-right
// corner, clear of the menu button in the top-left one. On a screen where the
// square is too small for both (a small phone with a banner strip), the row
// moves beside the square, into the free screen to its right or left, so it
// never covers the menu button or shrinks below a touchable size. It sits on
// the row itself; the row's parent is the square (an AvatarFrame overlay that
// keeps canvas units).
class CornerButtons : public engine::ComponentOf<CornerButtons> {
  public:
    // Kept clear at the top of the square for the menu button (its margin,
    // size and a gap), in layout units.
    float topReserve = 36 + 128 + 16;
    float margin = 36;

  protected:
    void OnEnable() override { Place(); }
    void LateUpdate() override { Place(); }

  private:
    void Place();
};
