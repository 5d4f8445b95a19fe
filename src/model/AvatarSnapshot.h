#pragma once

#include <cstdint>
#include <vector>

#include "model/Layer.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

class LayerDictionary;

// Everything that makes up the avatar the user edits, taken from the layers
// so that it can be put back exactly: the selected parts of every layer in
// selection order, the custom background picture, and the state that the
// avatar file does not show but that decides what a later save writes or a
// later edit looks like: the visibility flags a random avatar sets, every
// colour key a layer remembers (also of parts no longer shown), and the
// colour each image element shows.
//
// Putting a snapshot back and saving gives the very file the avatar gave when
// the snapshot was taken, and the same pixels on screen and in an export.
struct AvatarSnapshot {
    struct LayerState {
        std::vector<int32_t> parts;
        bool visible = false;
        Layer::ColorTable colors;
        std::vector<engine::Color> imageColors;
        bool operator==(const LayerState&) const = default;
    };
    // Every layer: each top-level layer in document order, followed by its
    // children, depth first.
    std::vector<LayerState> layers;
    // The picture the background shows in place of a packaged part, or null.
    engine::TexturePtr background;

    static AvatarSnapshot Take(const LayerDictionary& layers);
    // Puts the snapshot back on the layers it was taken from. Layers that are
    // not in the snapshot (another catalogue) are left as they are.
    void Restore(const LayerDictionary& layers) const;

    // The same avatar: equal states, and the same background picture (the
    // same texture, or two of one size with the same pixels).
    bool operator==(const AvatarSnapshot& other) const;
};
