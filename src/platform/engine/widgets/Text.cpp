/*
 * Turns a label's layout-unit settings into screen pixels. Drawing and measuring both take their
 * style from ScreenStyle, so a measured fit uses the settings that are drawn; Fit and FitIn differ
 * only in where FitPixels gets its box.
 */
#include "platform/engine/widgets/Text.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneRenderer.h"

namespace engine {

std::string& Text::DefaultLanguage() {
    static std::string lang;
    // Handed out by reference: an assignment reaches every label with an empty language at its
    // next ScreenStyle call.
    return lang;
}

TextStyle Text::ScreenStyle() const {
    TextStyle style;
    style.alignment = alignment;
    style.wrap = wrap;
    style.bold = bold;
    style.language = language.empty() ? DefaultLanguage() : language;
    // The absolute value keeps the font size positive under a mirrored (negative) scale.
    const float scale = std::fabs(rectTransform().lossyScale().y);
    style.fontSize = fontSize * scale;
    if (bestFit) {
        // With fontSize 40, minFontScale 0.6 and scale 0.5, the text starts at 20 pixels and may
        // shrink to 12.
        style.minFontSize = fontSize * minFontScale * scale;
        style.ellipsis = true;
    }
    return style;
}

void Text::Draw(DrawContext& ctx) const {
    Color c = color * tint;
    if (text.empty() || c.a <= 0) return;
    ctx.DrawText(rectTransform(), text, ScreenStyle(), c);
}

TextFit Text::Fit() const {
    const Rect wr = rectTransform().WorldRect();
    return FitPixels(static_cast<int>(std::lround(wr.width)), static_cast<int>(std::lround(wr.height)));
}

TextFit Text::FitIn(Vector2 boxSize) const {
    const Vector2 scale = rectTransform().lossyScale();
    return FitPixels(static_cast<int>(std::lround(boxSize.x * std::fabs(scale.x))),
                     static_cast<int>(std::lround(boxSize.y * std::fabs(scale.y))));
}

TextFit Text::FitPixels(int boxWidth, int boxHeight) const {
    const TextStyle style = ScreenStyle();
    TextFit none;
    // Set before the early return, so an unmeasured label still reports its full scaled size.
    none.fontSize = style.fontSize;
    Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    TextRasterizer* raster = e ? e->textRasterizer() : nullptr;
    if (!raster || text.empty() || boxWidth <= 0 || boxHeight <= 0) return none;
    return raster->Fit(text, style, boxWidth, boxHeight);
}

}  // namespace engine
