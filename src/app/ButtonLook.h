#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

// The colours of a pill button that says something while it cannot be
// pressed (the more-slots button counting its minute down): a soft fill with
// dark ink then, so that its caption stays readable, instead of the washed-out
// tint of a disabled button. It sits on the button's object.
class ButtonLook : public engine::ComponentOf<ButtonLook> {
  public:
    engine::Button* button = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* label = nullptr;
    engine::Color fillOn, inkOn, fillOff, inkOff;

  protected:
    void LateUpdate() override;
};
