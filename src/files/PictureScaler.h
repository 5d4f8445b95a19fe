#pragma once

#include "platform/engine/Texture.h"

// Resizes pictures with a good filter: Lanczos with three lobes, widened by
// the reduction when shrinking, so that a smaller picture takes every source
// pixel into account and a larger one stays sharp without blocks. Colours are
// filtered with premultiplied alpha, so the colour of a transparent pixel
// never seeps into the edges of what is drawn.
class PictureScaler {
  public:
    static engine::TexturePtr Resize(const engine::Texture2D& source, int width, int height);
};
