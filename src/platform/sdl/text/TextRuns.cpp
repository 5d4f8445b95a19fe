/*
 * Cuts a paragraph into runs that can each be shaped in one call, and works out the order in which
 * runs appear on a line. Itemize gives each character a bidi level, a script and a font, then
 * starts a new run wherever one of the three changes. Runs stay in logical order; VisualOrder is
 * applied later to the levels of the runs on a single line.
 */
#include "platform/sdl/text/TextRuns.h"

#include <fribidi.h>

#include <algorithm>

#include "platform/sdl/text/UnicodeText.h"

namespace engine {
namespace {
bool IsNeutralScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Characters that take their font from the character before them.
bool FollowsPrevious(char32_t c) {
    return UnicodeText::IsMark(c) || UnicodeText::IsDefaultIgnorable(c);
}

// Odd levels read right to left. The levels are preset to the plain base direction, which is what
// the caller gets if FriBidi reports failure.
std::vector<int> BidiLevels(std::u32string_view text, ParagraphDirection direction, bool& rightToLeft) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<int> levels(text.size(), direction == ParagraphDirection::RightToLeft ? 1 : 0);
    rightToLeft = direction == ParagraphDirection::RightToLeft;
    if (text.empty()) return levels;
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> raw(text.size());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    // With FRIBIDI_PAR_ON the text decides the direction, and FriBidi writes its choice back into
    // base.
    FriBidiParType base = direction == ParagraphDirection::RightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, raw.data()) == 0)
        return levels;
    rightToLeft = FRIBIDI_IS_RTL(base);
    for (size_t i = 0; i < text.size(); ++i) levels[i] = raw[i];
    return levels;
}
}  // namespace

TextRuns TextRuns::Itemize(std::u32string_view text, const FontChain& chain, ParagraphDirection direction) {
    TextRuns out;
    out.levels_ = BidiLevels(text, direction, out.rightToLeft_);
    const size_t n = text.size();
    if (n == 0) return out;

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    for (size_t i = 0; i < n; ++i) scripts[i] = hb_unicode_script(unicode, text[i]);
    // Neutral characters join the script before them, or after them at the start.
    for (size_t i = 1; i < n; ++i)
        if (IsNeutralScript(scripts[i]) && !IsNeutralScript(scripts[i - 1])) scripts[i] = scripts[i - 1];
    // After the forward pass only characters at the very start can still be neutral, as in an
    // opening quote before a word.
    for (size_t i = n - 1; i-- > 0;)
        if (IsNeutralScript(scripts[i]) && !IsNeutralScript(scripts[i + 1])) scripts[i] = scripts[i + 1];
    // Text with no letters gets one common value, so that different neutral scripts don't split it
    // into runs.
    for (auto& s : scripts)
        if (IsNeutralScript(s)) s = HB_SCRIPT_COMMON;

    // Letters of a script pick the first font that has them; everything else
    // stays with its neighbours' font when that font can draw it.
    std::vector<int> faces(n, -1);
    std::vector<bool> strong(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (FollowsPrevious(text[i])) continue;
        // The script is looked up afresh because scripts[i] may by now hold a neighbour's.
        if (IsNeutralScript(hb_unicode_script(unicode, text[i]))) continue;
        faces[i] = chain.FaceFor(text[i]);
        strong[i] = faces[i] >= 0;
    }
    auto canDraw = [&](int face, char32_t c) {
        return face >= 0 &&
               (UnicodeText::IsDefaultIgnorable(c) || chain.face(static_cast<size_t>(face)).HasGlyph(c));
    };
    // Going left to right means the previous character's font is already settled, so a choice
    // carries along a row of spaces or punctuation.
    for (size_t i = 0; i < n; ++i) {
        if (strong[i]) continue;
        const char32_t c = text[i];
        int previous = i > 0 ? faces[i - 1] : -1;
        // A mark takes the font before it without a glyph check, since a different font would
        // split it from its base letter and they would be shaped apart.
        if (FollowsPrevious(c) && previous >= 0) {
            faces[i] = previous;
            continue;
        }
        if (canDraw(previous, c)) {
            faces[i] = previous;
            continue;
        }
        // If the previous font won't do, the next letter's font is tried, then the chain's own
        // choice.
        int next = -1;
        for (size_t k = i + 1; k < n && next < 0; ++k)
            if (strong[k]) next = faces[k];
        faces[i] = canDraw(next, c) ? next : chain.FaceFor(c);
    }
    // Characters that no font covers fall to the first one, because the face is later used as an
    // index and must not be negative.
    for (auto& f : faces) f = std::max(f, 0);

    size_t start = 0;
    // Running i up to n closes the last run without extra code after the loop.
    for (size_t i = 1; i <= n; ++i) {
        if (i < n && out.levels_[i] == out.levels_[start] && scripts[i] == scripts[start] &&
            faces[i] == faces[start])
            continue;
        out.runs_.push_back({start, i, out.levels_[start], scripts[start], faces[start]});
        start = i;
    }
    return out;
}

// Reverses stretches from the highest level down to the lowest odd one. Levels {1, 2, 2} first
// become 0, 2, 1 and then 1, 2, 0, so the inner left-to-right runs keep their order.
std::vector<size_t> TextRuns::VisualOrder(const std::vector<int>& levels) {
    std::vector<size_t> order(levels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (levels.empty()) return order;
    const int highest = *std::max_element(levels.begin(), levels.end());
    // Without an odd level this stays above highest, the loop is skipped and the order is
    // unchanged.
    int lowestOdd = highest + 1;
    for (int l : levels)
        if (l & 1) lowestOdd = std::min(lowestOdd, l);
    for (int level = highest; level >= lowestOdd; --level) {
        size_t i = 0;
        while (i < order.size()) {
            if (levels[order[i]] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < order.size() && levels[order[end]] >= level) ++end;
            std::reverse(order.begin() + static_cast<ptrdiff_t>(i),
                         order.begin() + static_cast<ptrdiff_t>(end));
            i = end;
        }
    }
    return order;
}

}  // namespace engine
