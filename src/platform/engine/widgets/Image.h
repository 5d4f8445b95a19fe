#pragma once

#include "platform/engine/Sprite.h"
#include "platform/engine/widgets/Graphic.h"

namespace engine {

// Draws a sprite (or a flat colour when it has none) tinted by its colour.
class Image : public ComponentOf<Image, Graphic> {
  public:
    SpritePtr sprite;
    // Fit the sprite inside the rectangle keeping its proportions, centred.
    bool preserveAspect = false;
    // Rounded corners in layout units (0: square); for buttons and panels drawn without a sprite.
    float cornerRadius = 0;

    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
    void Draw(DrawContext& ctx) const override;
};

}  // namespace engine
