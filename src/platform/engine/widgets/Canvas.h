#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;

// The root of a UI tree. It maps layout units to screen pixels: the scale is
// the screen's shorter side over the reference's shorter side, so a layout made
// for 1080 x 1920 keeps its proportions on any phone and in both orientations.
// Its rectangle's localScale is that factor and its size the screen size over it.
class Canvas : public ComponentOf<Canvas> {
  public:
    Vector2 referenceResolution{1080, 1920};
    float scaleFactor() const;
    // Applies the current screen size to every canvas root of the engine.
    static void UpdateAll(Engine& engine);
    void Apply(int screenWidth, int screenHeight);

  protected:
    void Awake() override;
};

}  // namespace engine
