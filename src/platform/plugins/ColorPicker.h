#pragma once

#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace engine {

class Gradient;

// The colour picker widget: shown with a colour, it reports every colour the
// user picks through onColorChanged (the editor binds it to changeColor), and
// onPickEnded when the gesture that picked them is over (the finger lifted
// from a drag, a swatch tapped, a hex colour typed), so that the colours of
// one drag can count as one choice.
class ColorPicker {
  public:
    virtual ~ColorPicker() = default;
    virtual void Show(Color current) = 0;
    virtual void Hide() = 0;
    virtual bool isShown() const = 0;
    virtual Color color() const = 0;
    // The widget's gradient element (decorations animate its vertex colours); may be null.
    virtual Gradient* gradient() = 0;

    Event<Color> onColorChanged;
    Event<> onPickEnded;
};

}  // namespace engine
