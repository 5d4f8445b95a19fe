/*
 * Builds labels and buttons on widget objects and hands back the new component, so that callers
 * can set its text or attach listeners. Both button builders lay a rounded fill under a Button;
 * the pill puts its caption in a child object through Label, while the close control draws its
 * cross from two bars.
 */
#include "app/Ui.h"

#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"

using namespace engine;

namespace ui {

Text* Label(GameObject* obj, float fontSize, Color color, TextAnchor alignment, bool bold) {
    auto* t = obj->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    t->bold = bold;
    return t;
}

Button* PillButton(GameObject* obj, const std::string& labelName, const std::string& text, Color fill,
                   Color ink, float fontSize, float inset) {
    // Half the height rounds the ends fully, 64 for a height of 128; a rectangle without height
    // gets 40.
    float h = obj->transform().rect().height;
    Fill(obj, fill, h > 0 ? h / 2 : 40);
    auto* b = obj->AddComponent<Button>();
    GameObject* label = Area(obj, labelName, {0, 0}, {1, 1}, {inset, 8}, {-inset, -8});
    Label(label, fontSize, ink, TextAnchor::MiddleCenter, true)->text = text;
    return b;
}

Button* CloseButton(GameObject* parent, const std::string& name, Vector2 anchor, float side,
                    Vector2 position) {
    GameObject* close = Box(parent, name, anchor, {side, side}, position);
    Fill(close, colors::kAccentSoft, side / 2);
    auto* button = close->AddComponent<Button>();
    for (float angle : {45.0f, -45.0f}) {
        GameObject* line = Box(close, "closeLine", {0.5f, 0.5f}, {side * 0.5f, 8});
        // Turning about the centre makes the bars cross in the middle.
        line->transform().pivot = {0.5f, 0.5f};
        line->transform().localRotation = angle;
        Fill(line, colors::kAccent, 4)->raycastTarget = false;
    }
    return button;
}

}  // namespace ui
