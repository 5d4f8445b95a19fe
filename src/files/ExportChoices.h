#pragma once

#include <array>

#include "platform/engine/Texture.h"

// What the export sheet (and the render command's options) can ask of an
// export besides the default 1024 x 1024 picture: another size, the
// background layer left out, and a round crop for profile pictures.
//
// The compositor builds the avatar's canvas from the part pictures (without
// the background layer when it is to be transparent): its own 1024 x 1024
// one, or for a smaller picture one reduced by a power of two (Reduction),
// each part averaged down to it first, so that a smaller picture costs less.
// Finish() then scales the canvas to the chosen size where it differs and
// cuts it round. The default choices leave the canvas exactly as it is.
struct ExportChoices {
    static constexpr std::array<int, 4> kSizes = {256, 512, 1024, 2048};
    static constexpr int kDefaultSize = 1024;

    int size = kDefaultSize;
    // Leaves the background layer (a packaged one or the user's picture) out.
    bool transparent = false;
    // Transparent outside the circle that touches the picture's edges, with a
    // smooth edge.
    bool round = false;
    // The layers kept apart (see LayeredExport): one picture per layer on the
    // avatar's own canvas, so never with another size or cut round.
    bool layers = false;

    bool IsDefault() const { return size == kDefaultSize && !transparent && !round && !layers; }
    static bool IsOfferedSize(int size);
    // The factor the compositor's canvas is reduced by for a picture of `size`
    // pixels: the largest power of two that leaves the canvas at least that
    // large (4 for 256, 2 for 300 to 512, 1 from 513 up).
    static int Reduction(int size);

    // The last choice made on the export sheet, kept in the settings store;
    // the defaults when there is none (or no store).
    static ExportChoices Remembered();
    void Remember() const;

    // The picture to save, from the compositor's canvas: scaled to `size`
    // and cut round as asked. The canvas itself when nothing is to change.
    static engine::TexturePtr Finish(const engine::TexturePtr& canvas, const ExportChoices& choices);
    // Multiplies every pixel's alpha by how much of it lies inside the circle
    // inscribed in the picture (about one pixel of soft edge).
    static void CutRound(engine::Texture2D& picture);

    bool operator==(const ExportChoices&) const = default;
};
