#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"

namespace engine {

enum class ImageKind { Png, Jpeg };

// What a picture's header says, read without decoding any pixels.
struct ImageInfo {
    ImageKind kind;
    uint32_t width;
    uint32_t height;
};

// Pictures from outside (the gallery, downloads) are untrusted, so their size
// is checked against these before anything large is allocated.
struct DecodeLimits {
    size_t maxFileBytes = size_t{32} << 20;
    uint32_t maxSide = 16384;
    uint64_t maxPixels = 64'000'000;
};

struct DecodedImage {
    TexturePtr texture;  // null on failure
    std::string error;   // why it failed, for the log or the user
    explicit operator bool() const { return texture != nullptr; }
};

// PNG and JPEG decoding and PNG encoding. Decoded pictures are RGB24 when they
// have no alpha (every JPEG, PNG without alpha or transparency chunk) and
// ARGB32 otherwise; the bytes are always RGBA8 inside the texture. Damaged
// data gives an error, never a crash: the decoders' error exits are caught.
class ImageCodec {
  public:
    static DecodedImage DecodeImage(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});
    // A picture file: only a regular file, opened without blocking, and read
    // no further than the limits' file size, so that a huge file, a FIFO or a
    // device never costs more than the refusal.
    static DecodedImage DecodeFile(const std::filesystem::path& file, const DecodeLimits& limits = {});
    // libpng alone, without the codec's own reader: the reference the own
    // reader is checked against.
    static DecodedImage DecodePngWithLibpng(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});
    // Compression level 0 (none) to 9 (smallest). Empty on failure, which is logged.
    static std::vector<uint8_t> EncodePng(const Texture2D& texture, int compressionLevel = 6);

    // Kind and size from the PNG IHDR or JPEG frame header; nothing when the
    // data is neither or the header is damaged.
    static std::optional<ImageInfo> ReadHeader(std::span<const uint8_t> bytes);
    // The same from a file, reading only the header's bytes.
    static std::optional<ImageInfo> ReadHeader(const std::filesystem::path& file);
    // Empty when a picture of this size is acceptable, else the reason it is not.
    static std::string CheckLimits(const ImageInfo& info, const DecodeLimits& limits);
};

}  // namespace engine
