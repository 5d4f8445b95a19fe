#pragma once

#include "platform/engine/Component.h"

// Keeps the avatar's 1024 x 1024 area in the square the layout leaves for it:
// the top of the screen in portrait, its right side in landscape, with the
// side of the screen's shorter edge. The part browser takes the rest.
class AvatarFrame : public engine::ComponentOf<AvatarFrame> {
  public:
    static constexpr float kAvatarSide = 1024;

  protected:
    void Awake() override { Fit(); }
    void LateUpdate() override { Fit(); }

  private:
    void Fit();
};
