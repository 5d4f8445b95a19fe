#pragma once

#include <cstdint>
#include <vector>

// A part picture averaged down for an export smaller than the avatar's own
// 1024 x 1024: every `shrink` x `shrink` block of the canvas becomes one
// pixel, its alpha the block's mean coverage and its colour the mean of the
// colours weighted by their alpha (pixels outside the picture count as
// transparent). The blocks are the canvas's own, not the picture's, so a
// reduced picture merged onto a canvas reduced by the same factor lands
// exactly where the full one would, whatever its offset; and a smaller
// export touches each picture's pixels once instead of merging them all at
// full size and scaling the result.
class PieceReducer {
  public:
    struct Reduced {
        std::vector<uint8_t> pixels;  // RGBA, top row first
        int width = 0;
        int height = 0;
        // Placed as MergeKernel places pictures, on the reduced canvas.
        int finishX = 0;
        int finishY = 0;
        bool empty() const { return width <= 0 || height <= 0; }
    };

    // `picture` is `width` x `height` RGBA bytes, top row first, placed on the
    // full canvas with its right edge `finishX` pixels left of the canvas's
    // right edge and its top edge `finishY` pixels below the top. `shrink` is a
    // power of two that divides the canvas's side. Only the blocks that lie on
    // the canvas are made.
    static Reduced Reduce(const uint8_t* picture, int width, int height, int finishX, int finishY,
                          int shrink);
};
