#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {

// A colour as hue, saturation and value, each in 0..1 (hue 0 and 1 are both red), the
// coordinates of the colour picker's hue strip and saturation/value square.
struct ColorHsv {
    float h = 0, s = 0, v = 1;

    // The hue of a grey is undefined; it reads 0 here.
    static ColorHsv FromColor(Color c);
    Color ToColor(float alpha = 1) const;
};

// "#RRGGBB" of a colour's red, green and blue.
std::string ToHexColor(Color c);
// A colour from "RRGGBB" or "RGB", with or without a leading '#'; nothing when malformed.
std::optional<Color> ParseHexColor(std::string_view text);

}  // namespace engine
