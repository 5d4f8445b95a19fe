#pragma once

#include <string>

#include "platform/engine/TextRasterizer.h"
#include "platform/engine/widgets/Graphic.h"

namespace engine {

// A text label: its text laid out inside its rectangle. With best fit on (the
// default) a text that does not fit at fontSize, or fits only by breaking a
// word, is drawn smaller, down to minFontScale of fontSize, and past that it
// is cut short with "…": a caption never runs out of its control and never
// breaks inside a word.
class Text : public ComponentOf<Text, Graphic> {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40;  // layout units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    bool bestFit = true;
    float minFontScale = 0.6f;
    // Language hint for fonts and line breaking; empty follows the app's language.
    std::string language;

    void Draw(DrawContext& ctx) const override;
    // The style and box (screen pixels) the label is drawn with, as Draw uses them.
    TextStyle ScreenStyle() const;
    // How the label's text fits its rectangle on screen; a default fit when the
    // engine has no text rasterizer or the label has no area.
    TextFit Fit() const;
    // The same for a box of another size (layout units), to size a rectangle
    // to its text before setting it. Sizes in the result are screen pixels.
    TextFit FitIn(Vector2 boxSize) const;
    // The language used when a label gives none (set from the loaded table).
    static std::string& DefaultLanguage();

  private:
    TextFit FitPixels(int boxWidth, int boxHeight) const;
};

// The second text kind (a mesh of text in the scene); drawn like a label.
class TextMesh : public ComponentOf<TextMesh, Text> {};

}  // namespace engine
