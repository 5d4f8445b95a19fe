#pragma once

#include <vector>

#include "platform/engine/Sprite.h"

// The frames of a busy spinner, drawn here rather than packaged: a ring of
// `count` dots where frame k has its brightest dot at position k (clockwise
// from the top) and a fading tail behind it. White with coverage in alpha, so
// the image's colour gives the spinner its colour.
//
// A frame is drawn when it is first shown: the spinners wait hidden on every
// editor start, and most runs never show them at all.
std::vector<engine::SpritePtr> SpinnerFrames(int count, int side);
