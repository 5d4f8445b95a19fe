#pragma once

#include "platform/engine/Math.h"

// Where the controls of the avatar square's corners go, in canvas units from
// the canvas's lower-left corner: the menu button (top left), the unlock
// button (top right) and the undo row (bottom right), placed in this order,
// the unlock button always counted so that the others stay where they are
// when it comes and goes. Each goes beside the square where its area leaves
// room (left or right of it, above or below it), otherwise into its own
// corner of the square, where it covers part of the avatar. The editor's arrangement places the square in its
// area where the controls cover the least of it.
class CornerLayout {
  public:
    engine::Vector2 menuSize{128, 128};
    engine::Vector2 historySize{2 * 120 + 20, 120};
    float unlockHeight = 128;
    // The unlock button is as wide as its caption wants, and no narrower than
    // a caption of two words still reads in.
    float unlockWidth = 440;
    float unlockMinWidth = 260;
    // Kept from the area's edges, and between the controls and from the square.
    float margin = 36;
    float gap = 20;

    struct Placement {
        engine::Rect menu, history, unlock;
        // Which of them sit beside the square rather than in it.
        bool menuBeside = false, historyBeside = false, unlockBeside = false;
        // The part of the square the ones in it cover, the unlock button
        // included, before any of them is made smaller.
        float covered = 0;
    };

    // The part of the square that the controls of a placement in it cover,
    // the unlock button only where it shows.
    static float Covered(const Placement& p, const engine::Rect& square, bool unlockShown);

    // The controls around a square in its area, on a canvas of this width
    // (the unlock button in the square's corner may reach over the free
    // screen beside it).
    Placement Place(const engine::Rect& square, const engine::Rect& area, float canvasWidth) const;

    // The square's place in its area: centred, or against an edge where the
    // controls then cover less of it.
    engine::Rect PlaceSquare(const engine::Rect& area, float side, float canvasWidth) const;
};
