#pragma once

#include <optional>

#include "platform/engine/Material.h"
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

    // The material shared with other images (none by default: drawn as with a
    // white one). A clone shares it with its template.
    MaterialPtr sharedMaterial;

    // The image's own material instance, made on first use as a copy of the
    // shared material (or a white one); from then on the image draws with it
    // instead of the shared one. A clone gets a copy of it.
    Material& material();
    bool hasOwnMaterial() const { return ownMaterial_.has_value(); }
    // The material colour the image is drawn with: its own, else the shared one, else white.
    Color materialColor() const;

    // Where the sprite is drawn in `r`, a rectangle of this image in any
    // space: all of it, or where it keeps its proportions the part its pivot
    // places.
    Rect DrawnRect(Rect r) const;
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();
    void Draw(DrawContext& ctx) const override;

  private:
    std::optional<Material> ownMaterial_;
};

}  // namespace engine
