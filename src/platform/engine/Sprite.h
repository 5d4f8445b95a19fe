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
// The size itself may be read lazily too: a part grid of a thousand previews
// needs none of them until a cell shows one.
class Sprite {
  public:
    Sprite(TexturePtr texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    // A sprite whose pixels are produced on first use; size is known up front.
    Sprite(std::function<TexturePtr()> loader, int width, int height);
    // Where a sprite that knows neither its size nor its pixels finds them.
    class Source {
      public:
        virtual ~Source() = default;
        // The picture's width and height, or false when they cannot be found out.
        virtual bool Size(int& width, int& height) const = 0;
        // The pixels; null when they cannot be had.
        virtual TexturePtr Load() const = 0;
    };
    // A sprite whose size is asked of `source` when first needed (or taken
    // from the pixels when they were produced first) and whose pixels are
    // produced on first use.
    explicit Sprite(std::shared_ptr<const Source> source);

    static std::shared_ptr<Sprite> Create(TexturePtr texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f) {
        return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
    }
    // A sprite covering a whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {});

    std::string name;
    // Empty when the size cannot be found out (the pixels then cannot be had either).
    const Rect& rect() const {
        if (source_ && !sizeKnown_) ResolveSize();
        return rect_;
    }
    // Finds the size out now if it is still to be read; false when it cannot be.
    bool Probe() const;
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Decodes on first call when the sprite was created lazily; null when that fails.
    const TexturePtr& texture() const;
    bool isLoaded() const { return texture_ != nullptr; }

  private:
    void ResolveSize() const;

    mutable TexturePtr texture_;
    mutable std::function<TexturePtr()> loader_;
    mutable std::shared_ptr<const Source> source_;
    mutable bool sizeKnown_ = true;
    mutable bool sized_ = true;
    mutable bool loaded_ = false;  // the source was asked for the pixels
    mutable Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
