#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// Arranges the active children of its object in rows from the top left: as
// many columns as fit its width at `minCellWidth`, the cells then widened to
// share the row evenly (up to `maxCellWidth`, the row centred when they stop
// growing). Each child gets the cell's rectangle, anchored at the top left;
// what a child draws outside it (a caption below) goes in the spacing.
//
// With `fitHeight` the object's own height follows its rows, so that as the
// content of a vertical scroll view (anchored at the top) it scrolls over
// exactly its cells. The layout runs after every frame's updates, so children
// added or shown during a frame are placed before it is drawn.
class GridLayoutGroup : public ComponentOf<GridLayoutGroup> {
  public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    float minCellWidth = 200;
    float maxCellWidth = 300;
    // A cell's height is its width times this.
    float heightPerWidth = 1;
    // Between columns (x) and between rows (y).
    Vector2 spacing{20, 20};
    Padding padding;
    bool fitHeight = true;
    // Rows from the right, for right-to-left languages.
    bool rightToLeft = false;

    // The columns and cell size for a width of the object.
    int ColumnsFor(float width) const;
    Vector2 CellSizeFor(float width) const;
    // The height that `count` cells need at that width, paddings included.
    float PreferredHeight(float width, int count) const;

    // Places the children now.
    void Layout();

  protected:
    void LateUpdate() override { Layout(); }
};

}  // namespace engine
