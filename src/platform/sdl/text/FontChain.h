#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/text/FontFace.h"

namespace engine {

// Fonts tried in order for each character: the first one that has the
// character's glyph draws it. No single font covers every script the app
// speaks, so every label is drawn through a chain.
class FontChain {
  public:
    // Families for a language hint ("ja", "ko-KR", "ar", ""...). Japanese and
    // Korean put their CJK face first so that punctuation and Latin inside
    // their texts match the ideographs; the CJK face's variant follows the
    // language because Japanese and Korean forms of shared ideographs differ.
    static std::vector<std::string> FamiliesFor(const std::string& language);
    // The primary subtag, lower case: "pt-BR" gives "pt".
    static std::string PrimaryLanguage(const std::string& language);

    FontChain() = default;
    explicit FontChain(std::vector<FontFace*> faces) : faces_(std::move(faces)) {}

    bool empty() const { return faces_.empty(); }
    size_t size() const { return faces_.size(); }
    FontFace& face(size_t i) const { return *faces_[i]; }

    // Index of the first face with the glyph, or -1 when none has it.
    int FaceFor(char32_t codepoint) const;
    // Every distinct code point of the text that no face can draw, in order of
    // first appearance; controls and invisible format characters need no glyph.
    std::vector<char32_t> MissingGlyphs(std::u32string_view text) const;

  private:
    std::vector<FontFace*> faces_;
};

}  // namespace engine
