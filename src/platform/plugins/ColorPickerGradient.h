#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace engine {

class Gradient;

// The colour picker widget's gradient element: the corner colours of the
// gradient drawn on its object, as an array that code may write at will, and
// Apply(), which hands the written colours to the drawing. Until then the
// gradient shows the colours of the last Apply(), so a half-written set never
// reaches the screen. Corners in the gradient's order: lower-left, upper-left,
// upper-right, lower-right.
class ColorPickerGradient : public ComponentOf<ColorPickerGradient> {
  public:
    std::vector<Color> vertexColors;

    // Gives the drawn gradient on the same object the colours written above.
    // Logs and does nothing when the object carries no gradient.
    void Apply();
    Gradient* graphic() const;

    // A four-corner gradient on `object` with this element over it, both with
    // the given colours.
    static ColorPickerGradient* AddTo(GameObject* object, std::vector<Color> corners);

  protected:
    // An element put on an existing gradient starts from its colours.
    void Awake() override;
};

}  // namespace engine
