#pragma once

#include "platform/engine/Component.h"

class Layers;

// Keeps an object on the avatar square of the editor's arrangement
// (Layers::CurrentArrangement): the avatar's own 1024 x 1024 area, scaled to
// the square, or an overlay over the square whose content keeps canvas units
// (the menu). Without an editor the square is the screen's shorter side, on
// top in portrait and on the right in landscape.
class AvatarFrame : public engine::ComponentOf<AvatarFrame> {
  public:
    AvatarFrame() = default;
    // Never on a template, so never copied.
    AvatarFrame(const AvatarFrame&) = delete;

    static constexpr float kAvatarSide = 1024;

    Layers* layers = nullptr;
    // The 1024 x 1024 area scaled to the square; off, the object is the
    // square itself at scale 1.
    bool scaleContent = true;

  protected:
    void Awake() override { Fit(); }
    void LateUpdate() override { Fit(); }

  private:
    void Fit();
};
