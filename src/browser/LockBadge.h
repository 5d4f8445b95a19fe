#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

// How a locked part looks in the grid. Tinting the preview darker would read
// as a darker colour of the part (a locked head as a darker skin tone), so a
// locked cell keeps its colours under a light veil and carries a padlock badge.
namespace lockmarks {

// The veil over a locked preview: a light grey that washes the part out
// rather than darkening it.
inline constexpr engine::Color kVeilColor{0.95f, 0.95f, 0.97f, 0.6f};

// The badge's side as a fraction of the cell's side, and its inset from the
// cell's lower-right corner.
inline constexpr float kBadgeFraction = 0.3f;
inline constexpr float kBadgeInset = 0.04f;

// A round dark badge with a white padlock, drawn once per grid.
engine::SpritePtr BadgeSprite();

// A padlock on a round disc, closed or with its shackle lifted open, with
// or without a white rim; its keyhole shows the disc's colour.
struct PadlockLook {
    engine::Color disc;
    engine::Color lock;
    bool open = false;
    bool rim = true;
};
engine::SpritePtr PadlockSprite(const PadlockLook& look, const std::string& name);

}  // namespace lockmarks
