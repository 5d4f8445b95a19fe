#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Clips everything below its object to its rectangle (drawing and pointer hits),
// as a scroll view's viewport needs.
class RectMask : public ComponentOf<RectMask> {};

}  // namespace engine
