#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Texture.h"

namespace engine::png {

// What the chunks of a PNG up to the end of its pixel data say. The pixel
// data are views into the file's bytes.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colorType = 0;
    uint8_t compression = 0;
    uint8_t filter = 0;
    uint8_t interlace = 0;
    bool headerCrcOk = false;
    bool hasPalette = false;
    bool hasTransparency = false;
    // A chunk the common decoder does not know that a decoder must not skip
    // (a critical chunk), or a chunk name that is not four letters.
    bool hasUnknownCritical = false;
    std::vector<std::span<const uint8_t>> data;  // the IDAT chunks, in order
    size_t dataBytes = 0;
    // Every IDAT chunk lies whole in the file and its checksum matches.
    bool dataIntact = true;
};

// Walks the chunks of a PNG whose signature and header have been checked, up
// to the end of its pixel data, without allocating for any chunk. Empty when
// the picture may be decoded, else why it is refused: a chunk before the
// pixels that does not fit in the file (its declared length is a lie that a
// decoder would allocate for), or pixel data too short to hold the declared
// picture however well it compressed.
std::string ReadLayout(std::span<const uint8_t> bytes, Layout& layout);

// Decodes the pictures nearly every file is, 8-bit RGB or RGBA, not
// interlaced, without a transparency chunk, with libdeflate. Null when the
// picture is of another kind or anything about it is not as it should be (a
// checksum, the compressed data, a row filter): the general decoder then
// decodes it or says what is wrong. Throws std::bad_alloc when out of memory.
TexturePtr DecodeCommon(std::span<const uint8_t> bytes, const Layout& layout);

// Encodes the texture as an 8-bit RGB (RGB24) or RGBA PNG, at a zlib-like
// level 0 (stored) to 9 (smallest), rows unfiltered or with adaptive filters,
// whichever a trial on a few bands of the picture finds smaller. Empty on
// failure, with the reason in `error`.
std::vector<uint8_t> Encode(const Texture2D& texture, int level, std::string& error);

// How the rows of an encoding are filtered; Encode picks one itself.
enum class RowFilters { None, Adaptive };
std::vector<uint8_t> Encode(const Texture2D& texture, int level, RowFilters filters, std::string& error);

// Words that travel with a picture: its title and a description of what it
// shows, in one language (a BCP 47 tag such as "de"; empty when unknown).
struct PictureText {
    std::string title;
    std::string description;
    std::string language;
    bool empty() const { return title.empty() && description.empty(); }
};

// The PNG with the picture's words as international text chunks ("Title" and
// "Description", UTF-8, uncompressed) right after its header, where readers
// that show them look first. The pixel data stay byte for byte as they were.
// An empty text, or bytes that do not start with a PNG header, come back
// unchanged.
std::vector<uint8_t> WithText(std::vector<uint8_t> png, const PictureText& text);

}  // namespace engine::png
