/*
 * Decides for each code point whether a line may end after it, in passes over one array.
 * libunibreak fills the array, the Thai pass then replaces its answers inside Thai runs, and for
 * Korean the breaks between two Hangul characters are taken out again. The Thai dictionary is the
 * only state kept between calls, loaded lazily from const methods behind a once flag. CanStartLine
 * stands apart from these passes: it serves the layout when a word must be cut between characters.
 */
#include "platform/sdl/text/LineBreaker.h"

#include <hb.h>
#include <linebreak.h>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include <mutex>

#include "platform/engine/Log.h"
#include "platform/sdl/text/FontChain.h"
#include "platform/sdl/text/UnicodeText.h"

namespace engine {
namespace {
bool IsThai(char32_t c) {
    return c >= 0x0E00 && c <= 0x0E7F;
}

bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF);
}
}  // namespace

LineBreaker::LineBreaker() {
    // The library's setup is global, so one flag serves every instance, unlike the per-object
    // thaiLoaded_.
    static std::once_flag once;
    std::call_once(once, [] { init_linebreak(); });
}

ThBrk* LineBreaker::Thai() const {
    // The dictionary is a few megabytes read from disk: only a text with Thai
    // words in it pays for it, once.
    std::call_once(thaiLoaded_, [this] {
        // A failed load also uses up the flag: the warning appears once per object, there is no
        // retry, and callers get null.
        thai_ = th_brk_new(nullptr);
        if (!thai_)
            Debug::LogWarning(
                "Text: the Thai word dictionary (libthai) could not be loaded; Thai text will wrap only at "
                "spaces");
    });
    return thai_;
}

LineBreaker::~LineBreaker() {
    // Reads the member rather than calling Thai(), which would load the dictionary just to delete
    // it.
    if (thai_) th_brk_delete(thai_);
}

std::vector<BreakKind> LineBreaker::Breaks(std::u32string_view text, const std::string& language) const {
    std::vector<BreakKind> kinds(text.size(), BreakKind::None);
    // kinds.back() below needs at least one entry.
    if (text.empty()) return kinds;
    const std::string lang = FontChain::PrimaryLanguage(language);
    std::vector<char> raw(text.size());
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), text.size(),
                         lang.empty() ? nullptr : lang.c_str(), raw.data());
    for (size_t i = 0; i < text.size(); ++i) {
        if (raw[i] == LINEBREAK_MUSTBREAK)
            kinds[i] = BreakKind::Mandatory;
        else if (raw[i] == LINEBREAK_ALLOWBREAK)
            kinds[i] = BreakKind::Allowed;
    }
    AddThaiWordBreaks(text, kinds);
    if (lang == "ko") {
        // In "한국 사람" the break after index 0 goes, while the one after the space at index 2 stays
        // because a space is not Hangul.
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (kinds[i] == BreakKind::Allowed && IsHangul(text[i]) && IsHangul(text[i + 1]))
                kinds[i] = BreakKind::None;
    }
    // Set last so that no pass can undo it: BreakLines scans for the next entry that is not None
    // without checking the bounds.
    kinds.back() = BreakKind::Mandatory;
    return kinds;
}

bool LineBreaker::CanStartLine(char32_t c) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION:
        case HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION:
            return false;
        default:
            break;
    }
    // The category test misses many of these: "!" counts as other punctuation and small kana as
    // letters.
    static const std::u32string_view kNoStart =
        U"!),.:;?]}\u00BB\u2019\u201D\u2026\u203C\u2047\u2048\u2049"
        U"\u3001\u3002\u3005\u301C\u303B\u309D\u309E\u30A0\u30FB\u30FC\u30FD\u30FE"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
        U"\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF60\uFF61\uFF64\uFF65\uFF70";
    return kNoStart.find(c) == std::u32string_view::npos && !UnicodeText::IsMark(c);
}

void LineBreaker::AddThaiWordBreaks(std::u32string_view text, std::vector<BreakKind>& kinds) const {
    size_t i = 0;
    while (i < text.size()) {
        if (!IsThai(text[i])) {
            ++i;
            continue;
        }
        // The loop below stops short of end - 1, so the break between the run and the text after
        // it keeps libunibreak's answer.
        size_t end = i;
        while (end < text.size() && IsThai(text[end])) ++end;
        // Inside a run of Thai letters only the dictionary decides.
        for (size_t k = i; k + 1 < end; ++k)
            if (kinds[k] == BreakKind::Allowed) kinds[k] = BreakKind::None;
        // A single character has no inside to break, so it does not load the dictionary. With a
        // null dictionary the run stays unbroken.
        ThBrk* thai = end - i > 1 ? Thai() : nullptr;
        if (thai) {
            std::wstring word(text.begin() + static_cast<ptrdiff_t>(i),
                              text.begin() + static_cast<ptrdiff_t>(end));
            std::vector<int> positions(word.size() + 1);
            const int count = th_brk_wc_find_breaks(thai, reinterpret_cast<const thwchar_t*>(word.c_str()),
                                                    positions.data(), positions.size());
            for (int k = 0; k < count; ++k) {
                const int p = positions[k];  // a break before word[p]
                // Entries mean "after", positions mean "before", hence the - 1: with i = 4 and p =
                // 3 the break before text[7] is stored in kinds[6]. Positions at either edge of
                // the run are skipped.
                if (p > 0 && static_cast<size_t>(p) < word.size()) kinds[i + p - 1] = BreakKind::Allowed;
            }
        }
        i = end;
    }
}

}  // namespace engine
