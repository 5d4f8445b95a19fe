#pragma once

#include <memory>
#include <string>

#include "platform/engine/Texture.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextStyle {
    float fontSize = 36;  // pixels on screen
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;  // wrap at the box width; otherwise one line per explicit line feed
    bool bold = false;
    // BCP-47-like hint for font choice and line breaking ("ja", "ko", "th", "ar", ...); may be empty.
    std::string language;
    // Distance between baselines as a multiple of the fonts' line height.
    float lineSpacing = 1.0f;
    bool operator==(const TextStyle&) const = default;
};

// The laid-out text as a white picture whose alpha is the glyph coverage (the
// label's colour tints it when drawn), and where its top-left corner lies
// inside the label's box, in pixels from the box's top-left corner.
struct RasterizedText {
    TexturePtr texture;  // null when the text is empty
    int offsetX = 0;
    int offsetY = 0;
};

// Turns text into pixels. The engine holds one; the SDL backend provides it.
class TextRasterizer {
  public:
    virtual ~TextRasterizer() = default;
    virtual RasterizedText Render(const std::string& utf8, const TextStyle& style, int boxWidth,
                                  int boxHeight) = 0;
};

}  // namespace engine
