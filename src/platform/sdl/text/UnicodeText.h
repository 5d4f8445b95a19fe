#pragma once

#include <string>
#include <string_view>

namespace engine {

// Code point helpers shared by the text layout. Malformed UTF-8 decodes to
// U+FFFD, so a broken string still shows up on screen instead of vanishing.
class UnicodeText {
  public:
    static std::u32string Decode(std::string_view utf8);
    static std::string Encode(std::u32string_view text);

    // Characters that end a line whatever the wrapping: LF, VT, FF, CR, NEL, LS, PS.
    static bool IsHardBreak(char32_t c);
    // Format characters that are never drawn (joiners, bidi marks, variation
    // selectors...); a font need not have glyphs for them.
    static bool IsDefaultIgnorable(char32_t c);
    // Combining marks, which belong to the character before them.
    static bool IsMark(char32_t c);
    static bool IsSpace(char32_t c);
};

}  // namespace engine
