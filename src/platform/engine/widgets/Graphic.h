#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class DrawContext;

// Something drawn in the rectangle of its object. `color` is the widget's own
// colour; `tint` is a second multiplier owned by controls (a button's pressed
// and disabled states) so that they never overwrite the colour code has set.
class Graphic : public Component {
  public:
    Color color = Color::white();
    Color tint = Color::white();
    bool raycastTarget = true;

    virtual void Draw(DrawContext& ctx) const = 0;
    // Whether a screen point (pixels, y up) falls inside the drawn rectangle.
    virtual bool Contains(Vector2 screenPoint) const;
};

}  // namespace engine
