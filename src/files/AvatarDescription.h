#pragma once

#include <optional>
#include <string>

#include "localisation/Keys.h"
#include "platform/engine/Math.h"
#include "platform/services/PngCodec.h"

class LayerDictionary;

namespace engine {
class Texture2D;
}  // namespace engine

// Words for the picture an export makes: a title and a short description of
// the avatar ("Avatar with peach skin, brown hair, blue clothes and light blue
// background"), in the language of the loaded table. They travel inside the
// exported PNG and in the share text, so that a screen reader, a gallery or a
// chat has something to say about a picture that is otherwise only pixels.
//
// The list names what tells avatars apart: the first coloured layer of each
// colour tag with that colour (the skin, the hair, the clothes), the optional
// layers that are shown (a beard, glasses, earrings, accessories) and the
// background, last. A layer whose parts carry their own colours (glasses, a
// background) is named with the colour its picture shows most.
class AvatarDescription {
  public:
    // `withBackground` false describes a picture without its background (a
    // transparent export). Nothing (empty texts) when the table lacks the
    // description's texts, so that an export never fails for want of words.
    static engine::png::PictureText Describe(const LayerDictionary& layers, bool withBackground = true);

    // The key of the named colour nearest to `c` as the eye sees it.
    static Keys NameOf(engine::Color c);
    // The colour most of the picture's opaque pixels have (sampled on a grid
    // for large pictures); nothing for a picture without an opaque pixel.
    static std::optional<engine::Color> MainColor(const engine::Texture2D& picture);
};
