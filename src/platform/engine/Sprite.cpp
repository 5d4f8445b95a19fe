#include "platform/engine/Sprite.h"

namespace engine {

Sprite::Sprite(TexturePtr texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

Sprite::Sprite(std::function<TexturePtr()> loader, int width, int height)
    : loader_(std::move(loader)),
      rect_(0, 0, static_cast<float>(width), static_cast<float>(height)),
      pivot_(0.5f, 0.5f),
      pixelsPerUnit_(100.0f) {}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name) {
    Rect r(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    auto s = std::make_shared<Sprite>(std::move(texture), r);
    s->name = std::move(name);
    return s;
}

const TexturePtr& Sprite::texture() const {
    if (!texture_ && loader_) {
        texture_ = loader_();
        loader_ = nullptr;
    }
    return texture_;
}

}  // namespace engine
