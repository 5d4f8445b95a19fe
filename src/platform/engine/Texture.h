#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/PixelBuffer.h"

namespace engine {

enum class TextureFormat { RGB24, ARGB32 };

// A picture in memory. Pixels are kept as 8-bit RGBA bytes in top-down row
// order (the order of PNG files and of the screen), while the pixel accessors
// speak in the engine's convention: row 0 is the bottom row. Apply() marks the
// pixels changed so the renderer uploads them again (a renderer may keep what
// it drew with the texture until then). A renderer that draws after the
// drawing call returns keeps the texture alive through shared_from_this.
class Texture2D : public std::enable_shared_from_this<Texture2D> {
  public:
    // A cleared picture: transparent black, or opaque black for RGB24.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::ARGB32);
    // A picture whose bytes are unspecified, for a writer (a decoder) that
    // sets every one of them: no pass to clear them first. `workBytes` more
    // bytes after the picture's may be written while the writer works.
    struct Unfilled {};
    Texture2D(int width, int height, TextureFormat format, Unfilled, size_t workBytes = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    std::string name;

    // Colours, row 0 at the bottom, width * height of them.
    std::vector<Color> GetPixels() const;
    void SetPixels(const std::vector<Color>& colors);
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void Apply() { ++version_; }

    // Raw RGBA bytes, top row first. Fast paths (compositing, codecs, upload) use these.
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    size_t byteSize() const { return bytes_.size(); }
    uint8_t* RowTopDown(int row) { return bytes_.data() + static_cast<size_t>(row) * width_ * 4; }
    const uint8_t* RowTopDown(int row) const { return bytes_.data() + static_cast<size_t>(row) * width_ * 4; }

    // Resizes in place with bilinear filtering (sample centres aligned).
    void ResizeBilinear(int newWidth, int newHeight);
    // A new texture, bilinearly resized; the source is left as it was.
    std::shared_ptr<Texture2D> ResizedBilinear(int newWidth, int newHeight) const;

    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

  private:
    int width_, height_;
    TextureFormat format_;
    PixelBuffer bytes_;
    uint64_t id_;
    uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture2D>;

}  // namespace engine
