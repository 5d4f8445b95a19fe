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
class ColorPickerGradient;
class Gradient;
class Image;

// The colour picker widget, a component on the picker's panel that builds its own
// content below the panel: a hue strip and a saturation/value square to touch or drag, a
// preview swatch, a hex field and a row of preset swatches for skin and hair. Its
// backdrop is the gradient element that decorations animate (gradientElement(),
// whose drawn gradient is gradient()).
//
// Show() opens the panel on a colour without reporting it; every colour the user picks is
// reported through onColorChanged. The colour's alpha is kept through every pick.
//
// Objects below the panel, by name: Background, SaturationValue (with Shade and
// SaturationValueMarker), Hue (with HueMarker), Preview, Hex (with HexLabel), Presets
// (with PresetMark, the ring around the preset of the current colour, and Preset0,
// Preset1, ...).
//
// The parts are arranged for the panel's size whenever it changes: the presets keep at
// least presetSide and a touch target's size (MinTouchSize), in as many rows as the width
// needs, below the square or in a block beside it, whichever leaves the square larger.
class ColorPickerWidget : public ComponentOf<ColorPickerWidget>, public ColorPicker {
  public:
    // Skin tones from light to dark, then hair colours.
    static const std::vector<Color>& Presets();
    // The presets of one colour tag, which a random avatar in preset colours
    // draws from: the skin tones for "skin", the hair colours for "hair", and
    // the whole row for every other tag.
    static std::vector<Color> PresetsFor(const std::string& tag);

    void Show(Color current) override;
    void Hide() override;
    bool isShown() const override;
    Color color() const override { return color_; }
    Gradient* gradient() override;
    // The backdrop's vertex colours and their apply operation.
    ColorPickerGradient* gradientElement();

    // What the user's gestures do: set the colour and report it.
    void Pick(Color c);
    void PickPreset(size_t index);
    void PickSaturationValue(float saturation, float value);
    void PickHue(float hue);
    // The gesture is over: reports onPickEnded.
    void EndPick();

    ColorHsv hsv() const { return hsv_; }

    void OnCloned(const CloneMap& map) override;

    // The smallest side of a touch target on this screen, in the panel's layout units:
    // 36 pixels, and 40 dp where the screen's shorter side is 480 dp or more.
    float MinTouchSize() const;
    // The smallest side of a preset swatch in layout units: 40 dp on the 1080 x 1920,
    // 420 dpi phone screen a layout is drawn for.
    float presetSide = 105;
    // The panel height the arrangement needs to keep every part usable.
    float MinimumHeight() const;

  protected:
    void Awake() override { Build(); }
    void LateUpdate() override { Arrange(); }

  private:
    void Build();
    void Arrange();
    void Wire();
    void SetColor(Color c);
    void Refresh();
    void Report();

    bool built_ = false;
    Color color_ = Color::white();
    ColorHsv hsv_;

    Gradient* background_ = nullptr;
    ColorPickerGradient* backgroundElement_ = nullptr;
    Gradient* saturationValue_ = nullptr;
    GameObject* saturationValueMarker_ = nullptr;
    Image* markerSwatch_ = nullptr;
    GameObject* hueMarker_ = nullptr;
    Image* preview_ = nullptr;
    ColorHexField* hexField_ = nullptr;
    ColorPickerArea* saturationValueArea_ = nullptr;
    ColorPickerArea* hueArea_ = nullptr;
    std::vector<Button*> presetButtons_;
    GameObject* presetMark_ = nullptr;
    GameObject* presetRow_ = nullptr;
    GameObject* hexObject_ = nullptr;
    // What the last arrangement was made for: panel size, pixels per unit and density.
    Vector3 arrangedFor_{-1, -1, -1};
    float arrangedDpi_ = -1;
};

}  // namespace engine
