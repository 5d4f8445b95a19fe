#include "platform/engine/TextSlot.h"

namespace engine {

std::string FillSlot(std::string_view format, std::string_view value, bool isolate) {
    std::string filled = isolate ? "\u2066" + std::string(value) + "\u2069" : std::string(value);
    constexpr std::string_view kSlot = "{0}";
    if (format.find(kSlot) == std::string_view::npos)
        return format.empty() ? filled : std::string(format) + " " + filled;
    std::string out;
    size_t from = 0;
    for (size_t at = format.find(kSlot); at != std::string_view::npos; at = format.find(kSlot, from)) {
        out.append(format.substr(from, at - from));
        out += filled;
        from = at + kSlot.size();
    }
    out.append(format.substr(from));
    return out;
}

std::string FillSlot(std::string_view format, std::string_view value) {
    return FillSlot(format, value, HasRightToLeftLetters(format));
}

bool HasRightToLeftLetters(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        size_t length = 1;
        if (c >= 0xF0) {
            length = 4;
        } else if (c >= 0xE0) {
            length = 3;
        } else if (c >= 0xC0) {
            length = 2;
        }
        if (length > 1 && i + length <= text.size()) {
            code = c & (0x7F >> length);
            for (size_t k = 1; k < length; ++k)
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        // Hebrew, Arabic, Syriac, Thaana, NKo and their presentation forms.
        if ((code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFDFF) ||
            (code >= 0xFE70 && code <= 0xFEFF) || (code >= 0x10800 && code <= 0x10FFF) ||
            (code >= 0x1E800 && code <= 0x1EFFF))
            return true;
    }
    return false;
}

}  // namespace engine
