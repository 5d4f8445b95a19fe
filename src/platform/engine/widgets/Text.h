#pragma once

#include <string>

#include "platform/engine/TextRasterizer.h"
#include "platform/engine/widgets/Graphic.h"

namespace engine {

// A text label: its text laid out inside its rectangle.
class Text : public ComponentOf<Text, Graphic> {
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40;  // layout units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    // Language hint for fonts and line breaking; empty follows the app's language.
    std::string language;

    void Draw(DrawContext& ctx) const override;
    // The language used when a label gives none (set from the loaded table).
    static std::string& DefaultLanguage();
};

// The second text kind (a mesh of text in the scene); drawn like a label.
class TextMesh : public ComponentOf<TextMesh, Text> {};

}  // namespace engine
