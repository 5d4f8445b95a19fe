#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Math.h"

namespace engine {

class ColorPickerWidget;
class Text;

// The colour picker's hex field: shows the colour as #RRGGBB; a tap focuses it, and then
// the typed hex digits replace the colour once six are in (Return also takes three),
// Backspace removes one. The field gives up the focus when the colour is picked another
// way or the picker is hidden.
class ColorHexField : public ComponentOf<ColorHexField>, public IPointerClickHandler {
  public:
    ColorPickerWidget* picker = nullptr;
    Text* label = nullptr;

    void OnPointerClick(PointerEventData&) override { Focus(); }
    void OnCloned(const CloneMap& map) override {
        picker = map.Remap(picker);
        label = map.Remap(label);
    }

    void Focus();
    void Blur();
    bool focused() const { return focused_; }
    // Shows a colour when the user is not typing one.
    void ShowColor(Color c);

  protected:
    void Update() override;
    void OnDisable() override { Blur(); }

  private:
    void Refresh();

    bool focused_ = false;
    std::string typed_;
    Color shown_;
};

}  // namespace engine
