#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The code point that starts at `at` in UTF-8 text, moving `at` past its
// bytes. A sequence cut off by the end of the text reads as far as it goes.
inline char32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    char32_t code = lead;
    size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        code = lead & 0x1F;
    }
    for (size_t k = 1; k < length && at + k < text.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    at += length;
    return code;
}

}  // namespace engine
