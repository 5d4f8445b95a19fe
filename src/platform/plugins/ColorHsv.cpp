/*
 * Converts colours between RGB, HSV and hex text for the picker. Inputs to the HSV conversions are
 * clamped to 0..1 first, and FromColor drops alpha, which ToColor takes as an argument instead.
 */
#include "platform/plugins/ColorHsv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

ColorHsv ColorHsv::FromColor(Color c) {
    const float r = Mathf::Clamp01(c.r), g = Mathf::Clamp01(c.g), b = Mathf::Clamp01(c.b);
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    const float range = max - min;
    ColorHsv out;
    out.v = max;
    out.s = max > 0 ? range / max : 0;
    // Greys leave here with hue 0, which also avoids dividing by a zero range below.
    if (range <= 0) return out;
    float h;
    if (max == r)
        h = (g - b) / range;
    else if (max == g)
        h = 2 + (b - r) / range;
    else
        h = 4 + (r - g) / range;
    h /= 6;
    // Reds leaning to magenta come out negative: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which wraps
    // to 0.917.
    if (h < 0) h += 1;
    out.h = h;
    return out;
}

Color ColorHsv::ToColor(float alpha) const {
    const float hue = Mathf::Clamp01(h), sat = Mathf::Clamp01(s), val = Mathf::Clamp01(v);
    // The hue as a point on the six edges of the colour cube between the primaries.
    const float sector = (hue >= 1 ? 0 : hue) * 6;
    const int i = static_cast<int>(std::floor(sector));
    const float f = sector - static_cast<float>(i);
    // Within a sector p is the lowest channel, q falls and t rises. Hue 0.25 at full saturation
    // and value has sector 1.5, so i = 1, f = 0.5, q = 0.5 and the result is (0.5, 1, 0).
    const float p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (i) {
        case 0:
            return {val, t, p, alpha};
        case 1:
            return {q, val, p, alpha};
        case 2:
            return {p, val, t, alpha};
        case 3:
            return {p, q, val, alpha};
        case 4:
            return {t, p, val, alpha};
        default:
            return {val, p, q, alpha};
    }
}

std::string ToHexColor(Color c) {
    // Seven characters and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", Color::ToByte(c.r), Color::ToByte(c.g),
                  Color::ToByte(c.b));
    return text;
}

std::optional<Color> ParseHexColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 3) return std::nullopt;
    int digits[6];
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9')
            digits[i] = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digits[i] = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digits[i] = ch - 'A' + 10;
        else
            return std::nullopt;
    }
    auto channel = [&](int k) {
        // A single digit stands for itself doubled: F gives 15 * 17 = 255, the same as FF.
        const int value = text.size() == 6 ? digits[2 * k] * 16 + digits[2 * k + 1] : digits[k] * 17;
        return static_cast<uint8_t>(value);
    };
    return Color::FromBytes(channel(0), channel(1), channel(2));
}

}  // namespace engine
