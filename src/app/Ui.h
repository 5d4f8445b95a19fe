#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/TextRasterizer.h"
#include "platform/engine/widgets/Builders.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

// Small builders that keep the screen descriptions readable: each places one
// object in its parent's rectangle and gives it its look.
namespace ui {

// The app's palette.
namespace colors {
inline constexpr engine::Color kBackground{0.957f, 0.949f, 0.984f, 1};
inline constexpr engine::Color kSurface{1, 1, 1, 1};
inline constexpr engine::Color kAccent{0.353f, 0.282f, 0.839f, 1};
inline constexpr engine::Color kAccentSoft{0.902f, 0.886f, 0.992f, 1};
inline constexpr engine::Color kInk{0.18f, 0.16f, 0.29f, 1};
inline constexpr engine::Color kInkSoft{0.384f, 0.365f, 0.471f, 1};
inline constexpr engine::Color kScrim{0.08f, 0.06f, 0.16f, 0.6f};
// Outlines and the tracks of switches that are off: 3:1 or more against the
// surface, the soft accent and the light colours of the avatar behind a card,
// so that a control's or a card's edge is seen.
inline constexpr engine::Color kOutline{0.416f, 0.388f, 0.639f, 1};
}  // namespace colors

// The placing builders every screen shares.
using engine::build::Area;
using engine::build::Box;
using engine::build::Fill;
using engine::build::MirrorX;

engine::Text* Label(engine::GameObject* obj, float fontSize, engine::Color color,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, bool bold = false);
// A rounded button with a centred label object named `labelName` (a localisation
// key, so that the localiser finds it) and the given placeholder text, inset
// by `inset` from the button's sides.
engine::Button* PillButton(engine::GameObject* obj, const std::string& labelName, const std::string& text,
                           engine::Color fill, engine::Color ink, float fontSize = 44, float inset = 24);

// A round close control with a cross, `side` units wide, placed as Box places.
engine::Button* CloseButton(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                            float side, engine::Vector2 position = {});

}  // namespace ui
