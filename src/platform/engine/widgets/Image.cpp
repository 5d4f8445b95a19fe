/*
 * Draws one rectangle per image, either flat or textured. Draw multiplies the colours first, then
 * fits the rectangle to the sprite and turns the sprite's pixel area into texture coordinates. A
 * sprite without a texture draws nothing.
 */
#include "platform/engine/widgets/Image.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneRenderer.h"

namespace engine {

Material& Image::material() {
    // The copy is made once, so later changes to the shared material no longer reach this image.
    if (!ownMaterial_) ownMaterial_ = sharedMaterial ? *sharedMaterial : Material{};
    return *ownMaterial_;
}

Color Image::materialColor() const {
    if (ownMaterial_) return ownMaterial_->color;
    return sharedMaterial ? sharedMaterial->color : Color::white();
}

void Image::SetNativeSize() {
    if (!sprite) return;
    RectTransform& t = rectTransform();
    // With the anchors together, sizeDelta is the size itself and not an addition to the parent's
    // span.
    t.anchorMax = t.anchorMin;
    t.sizeDelta = sprite->rect().size();
}

Rect Image::DrawnRect(Rect r) const {
    if (!sprite || !preserveAspect || sprite->rect().height <= 0 || r.height <= 0) return r;
    const Vector2 pivot = rectTransform().pivot;
    const float spriteAspect = sprite->rect().width / sprite->rect().height;
    // A sprite wider than the rectangle keeps the full width: 200 x 100 in 100 x 100 gives a
    // height of 50, and a pivot of 0.5 leaves 25 below.
    if (spriteAspect > r.width / r.height) {
        const float h = r.width / spriteAspect;
        return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
    }
    const float w = r.height * spriteAspect;
    return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

void Image::Draw(DrawContext& ctx) const {
    Color c = color * tint;
    // Skipped for the white default, so that every plain image draws with
    // exactly the colour it was given.
    if (ownMaterial_ || sharedMaterial) c = c * materialColor();
    if (c.a <= 0) return;
    const RectTransform& t = rectTransform();
    Rect r = t.rect();
    if (!sprite) {
        ctx.DrawRect(t, r, nullptr, {0, 0, 1, 1}, c, cornerRadius);
        return;
    }
    const TexturePtr& tex = sprite->texture();
    if (!tex) return;
    r = DrawnRect(r);
    const Rect& sr = sprite->rect();
    // A sprite 64 high at y 0 in a texture 256 high starts at v = 0.75.
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Sprite rectangles count y from the bottom; texture rows are stored top first.
    Rect uv(sr.x / tw, 1.0f - (sr.y + sr.height) / th, sr.width / tw, sr.height / th);
    ctx.DrawRect(t, r, tex.get(), uv, c, 0);
}

}  // namespace engine
