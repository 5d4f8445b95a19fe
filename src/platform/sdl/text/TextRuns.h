#pragma once

#include <hb.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/sdl/text/FontChain.h"

namespace engine {

// A stretch of one paragraph that is shaped in one go: one bidi level (odd
// means right to left), one script and one font of the chain.
struct TextRun {
    size_t start = 0;  // code point range in the paragraph
    size_t end = 0;
    int level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    int face = 0;
    bool rightToLeft() const { return (level & 1) != 0; }
};

enum class ParagraphDirection { Auto, RightToLeft };

// Splits a paragraph (text without hard line breaks) into runs. Bidi levels
// come from FriBiDi; characters common to all scripts (spaces, digits,
// punctuation) and combining marks stay with the text around them, so that an
// Arabic phrase is shaped as one piece, spaces and all.
class TextRuns {
  public:
    // Auto takes the direction of the first strong character (left to right
    // when there is none).
    static TextRuns Itemize(std::u32string_view paragraph, const FontChain& chain,
                            ParagraphDirection direction);

    const std::vector<TextRun>& runs() const { return runs_; }
    const std::vector<int>& levels() const { return levels_; }
    bool rightToLeft() const { return rightToLeft_; }

    // The left-to-right display order of items carrying these bidi levels:
    // from the highest level down to the lowest odd one, every maximal
    // sequence at that level or above is reversed.
    static std::vector<size_t> VisualOrder(const std::vector<int>& levels);

  private:
    std::vector<TextRun> runs_;
    std::vector<int> levels_;
    bool rightToLeft_ = false;
};

}  // namespace engine
