#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace engine {

// A rectangle of a texture drawn by image widgets. The texture may be
// produced lazily (the resource store decodes packaged pictures only when a
// sprite is first drawn or read), so the size is known without the pixels.
class Sprite {
  public:
    Sprite(TexturePtr texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    // A sprite whose pixels are produced on first use; size is known up front.
    Sprite(std::function<TexturePtr()> loader, int width, int height);

    static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f) {
        return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
    }
    // A sprite covering a whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {});

    std::string name;
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Decodes on first call when the sprite was created lazily; null when that fails.
    const TexturePtr& texture() const;
    bool isLoaded() const { return texture_ != nullptr; }

  private:
    mutable TexturePtr texture_;
    mutable std::function<TexturePtr()> loader_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
