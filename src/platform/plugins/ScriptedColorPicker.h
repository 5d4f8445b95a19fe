#pragma once

#include <vector>

#include "platform/plugins/ColorPicker.h"

namespace engine {

// A colour picker for tests: it draws nothing, records how it was shown and hidden, and
// lets the test pick colours as a user would.
class ScriptedColorPicker : public ColorPicker {
  public:
    void Show(Color current) override {
        shown_ = true;
        color_ = current;
        shownWith.push_back(current);
    }
    void Hide() override {
        shown_ = false;
        ++hideCount;
    }
    bool isShown() const override { return shown_; }
    Color color() const override { return color_; }
    Gradient* gradient() override { return gradientElement; }

    // A user's pick: the colour becomes current and is reported, and the gesture ends.
    void Pick(Color c) {
        Drag(c);
        onPickEnded.Invoke();
    }
    // A colour of a drag that goes on.
    void Drag(Color c) {
        color_ = c;
        onColorChanged.Invoke(c);
    }

    std::vector<Color> shownWith;  // the colour of every Show(), in order
    int hideCount = 0;
    Gradient* gradientElement = nullptr;  // what gradient() answers; none unless set

  private:
    bool shown_ = false;
    Color color_ = Color::white();
};

}  // namespace engine
