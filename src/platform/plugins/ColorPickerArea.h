#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/EventSystem.h"

namespace engine {

class ColorPickerWidget;

// The touch surface of the colour picker's saturation/value square or hue strip: a press
// or a drag reports where in the rectangle the pointer is, as fractions 0..1 from the
// lower-left corner, clamped so that a drag past the edge holds the edge value; the
// release ends the pick.
//
// With the keyboard focus the arrows move the pick a twentieth of the way:
// saturation sideways and value up and down in the square, the hue up and
// down the strip (sideways the focus moves on).
class ColorPickerArea : public ComponentOf<ColorPickerArea>,
                        public IPointerDownHandler,
                        public IDragHandler,
                        public IPointerUpHandler,
                        public IKeyboardAdjustHandler {
  public:
    enum class Kind { SaturationValue, Hue };
    Kind kind = Kind::SaturationValue;
    ColorPickerWidget* picker = nullptr;

    void OnPointerDown(PointerEventData& e) override { Report(e.position); }
    void OnDrag(PointerEventData& e) override { Report(e.position); }
    // The finger lifts: the colours of this press and drag were one choice.
    void OnPointerUp(PointerEventData& e) override;
    bool OnKeyboardAdjust(Vector2 direction) override;
    void OnCloned(const CloneMap& map) override { picker = map.Remap(picker); }

    // The fractions of a screen point (pixels, y up) inside this rectangle.
    Vector2 FractionAt(Vector2 screenPoint) const;

  private:
    void Report(Vector2 screenPoint);
};

}  // namespace engine
