#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

// The compositor's inner loops on 8-bit RGBA bytes (top row first, as
// Texture2D keeps them). They give, byte for byte, what the colour-array rule
// of TransparencyCapture gives when its input colours come from bytes and its
// result is written back to bytes: every blend is done in exact integer
// arithmetic and rounded to the nearest byte, which is where the float rule's
// own result always lies (it can never fall on a half, see MergeKernel.cpp), so the
// two agree without any tolerance. Working on bytes keeps one 1024 x 1024
// merge within a few times the cost of copying the canvas.
class MergeKernel {
  public:
    // The canvas is always this many pixels square.
    static constexpr int kSide = 1024;

    // Merges a `width` x `height` picture onto the kSide x kSide canvas so that
    // the picture's right edge lies `finishX` pixels left of the canvas's right
    // edge and its top edge `finishY` pixels below the canvas's top edge.
    // Picture pixels outside the canvas are dropped.
    static void Merge(uint8_t* canvas, const uint8_t* picture, int width, int height, int finishX,
                      int finishY);
    // The same onto a `side` x `side` canvas (a smaller export's, see PieceReducer).
    static void MergeOnto(uint8_t* canvas, int side, const uint8_t* picture, int width, int height,
                          int finishX, int finishY);
    // The same for textures; the canvas must be kSide x kSide (anything else is left alone).
    static void Merge(engine::Texture2D& canvas, const engine::Texture2D& picture, int finishX, int finishY);

    // Multiplies every byte by its channel of `color`, in place: the byte that
    // the float product of the pixel's colour and `color` rounds to.
    static void Colorize(uint8_t* pixels, size_t pixelCount, engine::Color color);

    // The tint as four lookup tables, one per channel.
    using Tables = std::array<std::array<uint8_t, 256>, 4>;
    static Tables ColorizeTables(engine::Color color);
};
