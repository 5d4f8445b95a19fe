#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/plugins/ColorHsv.h"
#include "platform/plugins/ColorPicker.h"

namespace engine {

class Button;
class ColorHexField;
class ColorPickerArea;
class Gradient;
class Image;

// The colour picker widget, a component on the picker's panel that builds its own
// content below the panel: a hue strip and a saturation/value square to touch or drag, a
// preview swatch, a hex field and a row of preset swatches for skin and hair. Its
// backdrop is the gradient element that decorations animate (gradient()).
//
// Show() opens the panel on a colour without reporting it; every colour the user picks is
// reported through onColorChanged. The colour's alpha is kept through every pick.
//
// Objects below the panel, by name: Background, SaturationValue (with Shade and
// SaturationValueMarker), Hue (with HueMarker), Preview, Hex (with HexLabel), Presets
// (with Preset0, Preset1, ...).
class ColorPickerWidget : public ComponentOf<ColorPickerWidget>, public ColorPicker {
  public:
    // Skin tones from light to dark, then hair colours.
    static const std::vector<Color>& Presets();

    void Show(Color current) override;
    void Hide() override;
    bool isShown() const override;
    Color color() const override { return color_; }
    Gradient* gradient() override;

    // What the user's gestures do: set the colour and report it.
    void Pick(Color c);
    void PickPreset(size_t index);
    void PickSaturationValue(float saturation, float value);
    void PickHue(float hue);
    // The gesture is over: reports onPickEnded.
    void EndPick();

    ColorHsv hsv() const { return hsv_; }

    void OnCloned(const CloneMap& map) override;

  protected:
    void Awake() override { Build(); }

  private:
    void Build();
    void Wire();
    void SetColor(Color c);
    void Refresh();
    void Report();

    bool built_ = false;
    Color color_ = Color::white();
    ColorHsv hsv_;

    Gradient* background_ = nullptr;
    Gradient* saturationValue_ = nullptr;
    GameObject* saturationValueMarker_ = nullptr;
    Image* markerSwatch_ = nullptr;
    GameObject* hueMarker_ = nullptr;
    Image* preview_ = nullptr;
    ColorHexField* hexField_ = nullptr;
    ColorPickerArea* saturationValueArea_ = nullptr;
    ColorPickerArea* hueArea_ = nullptr;
    std::vector<Button*> presetButtons_;
};

}  // namespace engine
