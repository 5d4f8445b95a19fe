/*
 * Fills the "{0}" slots of a format with a value, and decides whether that value needs a
 * left-to-right isolate. The two-argument form scans the format, not the value, for right-to-left
 * letters and hands the answer to the three-argument form, which does the filling.
 */
#include "platform/engine/TextSlot.h"

#include "platform/engine/Utf8.h"

namespace engine {

std::string FillSlot(std::string_view format, std::string_view value, bool isolate) {
    std::string filled = isolate ? "\u2066" + std::string(value) + "\u2069" : std::string(value);
    constexpr std::string_view kSlot = "{0}";
    if (format.find(kSlot) == std::string_view::npos)
        return format.empty() ? filled : std::string(format) + " " + filled;
    std::string out;
    size_t from = 0;
    // The search runs over the format and not over the output, so a value that itself holds "{0}"
    // goes in as it is.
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
        const char32_t code = NextCodePoint(text, i);
        // Hebrew, Arabic, Syriac, Thaana, NKo and their presentation forms.
        if ((code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFDFF) ||
            (code >= 0xFE70 && code <= 0xFEFF) || (code >= 0x10800 && code <= 0x10FFF) ||
            (code >= 0x1E800 && code <= 0x1EFFF))
            return true;
    }
    return false;
}

}  // namespace engine
