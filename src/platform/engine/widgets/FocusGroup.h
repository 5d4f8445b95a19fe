#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Makes the controls below its object one stop of the Tab order, inside which
// the arrow keys move (a row of swatches, a grid of cards). A scroll view is
// such a group by itself.
class FocusGroup : public ComponentOf<FocusGroup> {};

}  // namespace engine
