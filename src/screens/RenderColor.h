#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class Image;
}

// A colour to animate: the material colour of its object's image, either the
// material it shares with other images (all of them change) or its own
// instance (only this one changes).
//
// Without an image on the object, writing does nothing and reading gives white,
// the colour that leaves a picture as it is. With useSharedMaterial set and no
// shared material, both go to the image's own instance, which reads white (or
// the colour the image draws with) until it is first written.
class RenderColor : public engine::ComponentOf<RenderColor> {
  public:
    RenderColor() = default;
    // Never on a template, so never copied.
    RenderColor(const RenderColor&) = delete;

    bool useSharedMaterial = true;
    engine::Image* _renderer = nullptr;

    engine::Color color() const;
    void SetColor(engine::Color value);

  protected:
    void Awake() override;
};
