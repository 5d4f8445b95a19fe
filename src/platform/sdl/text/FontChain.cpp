/*
 * Picks font families for a language and tells which face of a chain can draw a code point. A
 * language tag becomes an ordered list of family names; once those are opened as faces, FaceFor
 * walks them in that order, and MissingGlyphs runs it over a whole text to collect what none of
 * them covers.
 */
#include "platform/sdl/text/FontChain.h"

#include <algorithm>
#include <cctype>

#include "platform/sdl/text/UnicodeText.h"

namespace engine {

std::string FontChain::PrimaryLanguage(const std::string& language) {
    std::string primary;
    for (char c : language) {
        if (c == '-' || c == '_') break;
        primary.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return primary;
}

std::vector<std::string> FontChain::FamiliesFor(const std::string& language) {
    const std::string lang = PrimaryLanguage(language);
    std::string lower = language;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Japanese and the languages without a branch below, such as "en" or "", get the JP variant.
    std::string cjk = "Noto Sans CJK JP";
    if (lang == "ko") {
        cjk = "Noto Sans CJK KR";
    } else if (lang == "zh") {
        // The script and region are searched for in the whole lower-cased tag, because
        // PrimaryLanguage has cut them off: "zh-Hant" and "zh-TW" give TC, plain "zh" and "zh-CN"
        // give SC.
        const bool traditional = lower.find("hant") != std::string::npos ||
                                 lower.find("-tw") != std::string::npos ||
                                 lower.find("-hk") != std::string::npos;
        cjk = traditional ? "Noto Sans CJK TC" : "Noto Sans CJK SC";
    }
    if (lang == "ja" || lang == "ko" || lang == "zh")
        return {cjk, "Noto Sans", "Noto Sans Arabic", "Noto Sans Thai"};
    return {"Noto Sans", "Noto Sans Arabic", "Noto Sans Thai", cjk};
}

int FontChain::FaceFor(char32_t codepoint) const {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->HasGlyph(codepoint)) return static_cast<int>(i);
    return -1;
}

std::vector<char32_t> FontChain::MissingGlyphs(std::u32string_view text) const {
    std::vector<char32_t> missing;
    for (char32_t c : text) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || UnicodeText::IsDefaultIgnorable(c)) continue;
        if (UnicodeText::IsHardBreak(c)) continue;
        if (FaceFor(c) >= 0) continue;
        if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
    }
    return missing;
}

}  // namespace engine
