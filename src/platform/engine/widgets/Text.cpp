#include "platform/engine/widgets/Text.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneRenderer.h"

namespace engine {

std::string& Text::DefaultLanguage() {
    static std::string lang;
    return lang;
}

void Text::Draw(DrawContext& ctx) const {
    Color c = color * tint;
    if (text.empty() || c.a <= 0) return;
    TextStyle style;
    style.alignment = alignment;
    style.wrap = wrap;
    style.bold = bold;
    style.language = language.empty() ? DefaultLanguage() : language;
    ctx.DrawText(rectTransform(), text, style, fontSize, c);
}

}  // namespace engine
