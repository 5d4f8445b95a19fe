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

// Random's lock on the tab bar keeps a layer through Random, which is not
// the locked part's "locked until you unlock it": it is a die (Random's own
// sign), square where the badge is round, with a small padlock at its foot,
// open while the layer is free and closed while Random keeps it.
struct RandomLockLook {
    engine::Color face;     // the die
    engine::Color rim;      // its edge (clear for none)
    engine::Color pips;     // its spots
    engine::Color padlock;  // the padlock over its corner
    engine::Color halo;     // what parts the padlock from the die
    bool open = false;
};
engine::SpritePtr RandomLockSprite(const RandomLockLook& look, const std::string& name);

}  // namespace lockmarks
