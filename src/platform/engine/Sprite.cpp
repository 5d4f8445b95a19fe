/*
 * Produces a sprite's pixels and size on demand and remembers the outcome in mutable members, so
 * const readers can trigger the work. Size and pixels resolve separately: texture() never sets the
 * size, and ResolveSize() prefers a texture already loaded over asking the source.
 */
#include "platform/engine/Sprite.h"

namespace engine {

Sprite::Sprite(TexturePtr texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

Sprite::Sprite(std::function<TexturePtr()> loader, int width, int height)
    : loader_(std::move(loader)),
      rect_(0, 0, static_cast<float>(width), static_cast<float>(height)),
      pivot_(0.5f, 0.5f),
      pixelsPerUnit_(100.0f) {}

Sprite::Sprite(std::shared_ptr<const Source> source)
    : source_(std::move(source)),
      sizeKnown_(false),
      rect_(0, 0, 0, 0),
      pivot_(0.5f, 0.5f),
      pixelsPerUnit_(100.0f) {
    // Without a source there is nothing to ask; marking the size as known keeps ResolveSize() from
    // dereferencing null, and Probe() reports false.
    if (!source_) {
        sizeKnown_ = true;
        sized_ = false;
    }
}

void Sprite::ResolveSize() const {
    // Set before the attempt, so a failure is remembered and not retried.
    sizeKnown_ = true;
    int width = 0, height = 0;
    if (texture_) {
        width = texture_->width();
        height = texture_->height();
    } else if (!source_->Size(width, height) || width <= 0 || height <= 0) {
        sized_ = false;
        return;
    }
    rect_ = Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
}

bool Sprite::Probe() const {
    if (source_ && !sizeKnown_) ResolveSize();
    return sized_;
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name) {
    Rect r(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    auto s = std::make_shared<Sprite>(std::move(texture), r);
    s->name = std::move(name);
    return s;
}

const TexturePtr& Sprite::texture() const {
    if (!texture_ && loader_) {
        texture_ = loader_();
        // Dropping the loader frees what it captured and means a null result is final too.
        loader_ = nullptr;
    } else if (!texture_ && source_ && !loaded_) {
        loaded_ = true;
        texture_ = source_->Load();
    }
    return texture_;
}

}  // namespace engine
