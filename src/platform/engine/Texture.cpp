/*
 * Holds pictures as RGBA bytes with the top row first, while the colour accessors count rows from
 * the bottom, so those turn row y into stored row height - 1 - y. The raw row access and the
 * resize work on stored rows directly and need no flip. Writing pixels does not tell the renderer
 * anything: the caller ends a batch of writes with Apply(), which raises the version. Resizing in
 * place does that itself, after taking over the bytes of a resized copy.
 */
#include "platform/engine/Texture.h"

#include <atomic>
#include <cassert>
#include <cmath>

namespace engine {
namespace {
// Atomic, so textures made on different threads still get different ids. Counting starts at 1, so
// 0 is not handed out.
std::atomic<uint64_t> nextTextureId{1};
}

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : width_(width), height_(height), format_(format), id_(nextTextureId++) {
    assert(width >= 0 && height >= 0 && "texture size must not be negative");
    // The cast comes first so that the whole product is worked out in size_t; as int it could
    // overflow for a large picture.
    bytes_ = PixelBuffer(static_cast<size_t>(width) * height * 4, PixelBuffer::Fill::Zero);
    // RGB24 also takes four bytes a pixel, so its alpha bytes (3, 7, 11, ...) are set to 255 to
    // make the cleared picture opaque.
    if (format == TextureFormat::RGB24)
        for (size_t i = 3; i < bytes_.size(); i += 4) bytes_.data()[i] = 255;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, Unfilled, size_t workBytes)
    : width_(width), height_(height), format_(format), id_(nextTextureId++) {
    assert(width >= 0 && height >= 0 && "texture size must not be negative");
    const size_t size = static_cast<size_t>(width) * height * 4;
    bytes_ = PixelBuffer(size, PixelBuffer::Fill::Any, size + workBytes);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = RowTopDown(height_ - 1 - y);
        Color* dst = out.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x)
            dst[x] = Color::FromBytes(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
    }
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    assert(colors.size() == static_cast<size_t>(width_) * height_ &&
           "SetPixels needs width * height colours");
    const bool opaque = format_ == TextureFormat::RGB24;
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = RowTopDown(height_ - 1 - y);
        const Color* src = colors.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            row[x * 4] = Color::ToByte(src[x].r);
            row[x * 4 + 1] = Color::ToByte(src[x].g);
            row[x * 4 + 2] = Color::ToByte(src[x].b);
            row[x * 4 + 3] = opaque ? 255 : Color::ToByte(src[x].a);
        }
    }
}

Color Texture2D::GetPixel(int x, int y) const {
    // Coordinates outside the picture read the nearest edge pixel. The texture must have at least
    // one pixel, or the clamp's bounds would be reversed.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = RowTopDown(height_ - 1 - y) + x * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture2D::SetPixel(int x, int y, Color c) {
    // A write outside the picture is dropped, not moved to the edge as a read is.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = RowTopDown(height_ - 1 - y) + x * 4;
    p[0] = Color::ToByte(c.r);
    p[1] = Color::ToByte(c.g);
    p[2] = Color::ToByte(c.b);
    p[3] = format_ == TextureFormat::RGB24 ? 255 : Color::ToByte(c.a);
}

std::shared_ptr<Texture2D> Texture2D::ResizedBilinear(int newWidth, int newHeight) const {
    auto out = std::make_shared<Texture2D>(newWidth, newHeight, format_);
    out->name = name;
    // An empty source or target has nothing to sample, and going on would divide by zero; the
    // cleared picture is returned.
    if (width_ == 0 || height_ == 0 || newWidth == 0 || newHeight == 0) return out;
    const float sx = static_cast<float>(width_) / newWidth;
    const float sy = static_cast<float>(height_) / newHeight;
    for (int y = 0; y < newHeight; ++y) {
        // Maps the target pixel's centre into the source. From 4 rows to 2, sy is 2 and row 0
        // gives 0.5 * 2 - 0.5 = 0.5, an even mix of source rows 0 and 1.
        float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(height_ - 1));
        int y0 = static_cast<int>(fy);
        int y1 = std::min(y0 + 1, height_ - 1);
        float ty = fy - y0;
        uint8_t* dst = out->RowTopDown(y);
        const uint8_t* r0 = RowTopDown(y0);
        const uint8_t* r1 = RowTopDown(y1);
        for (int x = 0; x < newWidth; ++x) {
            float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(width_ - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(x0 + 1, width_ - 1);
            float tx = fx - x0;
            for (int c = 0; c < 4; ++c) {
                float top = r0[x0 * 4 + c] + (r0[x1 * 4 + c] - r0[x0 * 4 + c]) * tx;
                float bottom = r1[x0 * 4 + c] + (r1[x1 * 4 + c] - r1[x0 * 4 + c]) * tx;
                dst[x * 4 + c] = static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    return out;
}

void Texture2D::ResizeBilinear(int newWidth, int newHeight) {
    auto resized = ResizedBilinear(newWidth, newHeight);
    width_ = newWidth;
    height_ = newHeight;
    // Only size and bytes change: the texture keeps its id, so the raised version is what shows
    // the renderer new pixels.
    bytes_ = std::move(resized->bytes_);
    Apply();
}

}  // namespace engine
