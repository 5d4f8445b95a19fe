#pragma once

// What every decoded picture must hold, checked by the decode fuzzer on every
// input and by the test that replays the kept corpus.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/services/ImageCodec.h"
#include "platform/services/PngCodec.h"

namespace imagecheck {

inline bool SameBytes(const engine::Texture2D& a, const engine::Texture2D& b) {
    return a.width() == b.width() && a.height() == b.height() && a.format() == b.format() &&
           std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
}

// Empty when the decoding of `bytes` holds, else what broke: a failure always
// says why; where the codec's own PNG reader decodes a picture, libpng decodes
// it to the same pixels; and a decoded picture encodes to a PNG that decodes
// back to the very same pixels. `decoded` tells whether a picture came out.
inline std::string Check(std::span<const uint8_t> bytes, bool& decoded) {
    const engine::DecodedImage image = engine::ImageCodec::DecodeImage(bytes);
    decoded = static_cast<bool>(image);
    if (!image) return image.error.empty() ? "a failure without a reason" : "";

    engine::png::Layout layout;
    if (bytes.size() >= 8 && bytes[0] == 0x89 && engine::png::ReadLayout(bytes, layout).empty()) {
        if (engine::TexturePtr own = engine::png::DecodeCommon(bytes, layout)) {
            const engine::DecodedImage reference = engine::ImageCodec::DecodePngWithLibpng(bytes);
            if (!reference) return "the own reader decoded a picture that libpng refuses: " + reference.error;
            if (!SameBytes(*own, *reference.texture)) return "the own reader and libpng disagree";
        }
    }

    const std::vector<uint8_t> png = engine::ImageCodec::EncodePng(*image.texture, 1);
    const engine::DecodedImage back = engine::ImageCodec::DecodeImage(png);
    if (!back) return "the picture does not encode and decode: " + back.error;
    if (!SameBytes(*back.texture, *image.texture)) return "the picture changed in an encode and decode";
    return "";
}

}  // namespace imagecheck
