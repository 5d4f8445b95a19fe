#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

typedef struct _ThBrk ThBrk;

namespace engine {

enum class BreakKind : uint8_t { None, Allowed, Mandatory };

// Where a line may end, following the Unicode line breaking rules with the
// language's own habits on top: Thai is written without spaces between words,
// so its word ends come from a dictionary; Korean keeps its words whole and
// wraps at spaces.
class LineBreaker {
  public:
    LineBreaker();
    ~LineBreaker();
    LineBreaker(const LineBreaker&) = delete;
    LineBreaker& operator=(const LineBreaker&) = delete;

    // One entry per code point: may the line end after it? The last entry is
    // always Mandatory.
    std::vector<BreakKind> Breaks(std::u32string_view text, const std::string& language) const;

    // False for characters that must not begin a line even when a word has to
    // be cut between characters: closing brackets and quotes, punctuation that
    // ends a clause, and the Japanese marks that lean on what precedes them.
    static bool CanStartLine(char32_t c);

    bool hasThaiDictionary() const { return Thai() != nullptr; }

  private:
    void AddThaiWordBreaks(std::u32string_view text, std::vector<BreakKind>& kinds) const;
    // The Thai word dictionary, loaded when first needed; null when it cannot be.
    ThBrk* Thai() const;

    mutable std::once_flag thaiLoaded_;
    mutable ThBrk* thai_ = nullptr;
};

}  // namespace engine
