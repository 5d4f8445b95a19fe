#pragma once

#include "platform/engine/Sprite.h"

// A five-pointed star of `side` pixels, drawn here rather than packaged: a
// golden body with slightly rounded points, a darker rim and a light gleam on
// its upper half, so that a row of them reads as the rating stars of a store.
// Drawn when it is first shown (most runs never ask for a rating).
engine::SpritePtr StarPicture(int side);
