// Line breaking, bidi order and placement as the renderer lays text out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/sdl/text/FontFace.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/sdl/text/UnicodeText.h"

namespace engine {
namespace {

// Builds one rasterizer on the first call and hands the same one to every test, so whatever it
// holds carries over between them. Log echo is switched off before the constructor runs. The
// object is never deleted.
SdlTextRasterizer& Rasterizer() {
    static SdlTextRasterizer* rasterizer = [] {
        Debug::SetEcho(false);
        return new SdlTextRasterizer();
    }();
    return *rasterizer;
}

TextStyle Style(const char* language, float size = 30) {
    TextStyle style;
    style.language = language;
    style.fontSize = size;
    return style;
}

// Cuts each line out of laid.text, the decoded code points, because start and end index that
// string and not the UTF-8 input. The end is exclusive, so an empty line gives an empty string.
std::vector<std::u32string> LineTexts(const LaidOutText& laid) {
    std::vector<std::u32string> out;
    for (const auto& line : laid.lines) out.push_back(laid.text.substr(line.start, line.end - line.start));
    return out;
}

// Pen x of the first glyph drawing the code point at this index.
float XOf(const LaidOutText& laid, size_t index) {
    // Takes the first glyph in stored order whose cluster equals the index. A code point that
    // shaping merges into a neighbour's cluster has no match, so callers must ask only for
    // characters that keep a glyph of their own.
    for (const PlacedGlyph& g : laid.glyphs)
        if (g.cluster == index) return g.x;
    // This failure does not stop the test: the caller goes on with -1, and its own comparison may
    // then fail as well.
    ADD_FAILURE() << "no glyph for index " << index;
    return -1;
}

TEST(TextLayout, ArabicRunsRightToLeft) {
    // "Hello": its first letter is the rightmost glyph, its last the leftmost.
    const LaidOutText laid = Rasterizer().Layout("مرحبا", Style("ar"), 0);
    ASSERT_EQ(laid.lines.size(), 1u);
    for (size_t i = 0; i + 1 < laid.text.size(); ++i) EXPECT_GT(XOf(laid, i), XOf(laid, i + 1)) << i;
}

TEST(TextLayout, DigitsInsideArabicKeepTheirReadingOrder) {
    // "The number 123": the Arabic word on the right, then "123" to its left, read left to right.
    const LaidOutText laid = Rasterizer().Layout("العدد 123", Style("ar"), 0);
    // Five letters and a space come first, so '1' is at index 6 and the digits fill 6 to 8.
    const size_t one = laid.text.find(U'1');
    ASSERT_NE(one, std::u32string::npos);
    EXPECT_LT(XOf(laid, one), XOf(laid, one + 1));
    EXPECT_LT(XOf(laid, one + 1), XOf(laid, one + 2));
    // Index one + 2 is the '3', the rightmost digit, so a letter to the right of it is to the
    // right of the whole number.
    for (size_t i = 0; i < 5; ++i) EXPECT_GT(XOf(laid, i), XOf(laid, one + 2)) << "Arabic letter " << i;

    // Without a language hint the first strong letter still makes the paragraph right to left.
    const LaidOutText untagged = Rasterizer().Layout("العدد 123", Style(""), 0);
    // The index found above still holds here because both layouts are made from the same string.
    EXPECT_GT(XOf(untagged, 0), XOf(untagged, one + 2));
    // And Latin text with an Arabic word keeps the Latin first on the left.
    const LaidOutText latin = Rasterizer().Layout("Name: مرحبا!", Style("en"), 0);
    // "Name: " takes indices 0 to 5, the Arabic word 6 to 10 and the '!' 11.
    EXPECT_LT(XOf(latin, 0), XOf(latin, 6));
    EXPECT_GT(XOf(latin, 6), XOf(latin, 10)) << "the Arabic word still reads right to left";
    // The '!' has no direction of its own and ends the text, so it takes the paragraph's. In a
    // right-to-left paragraph it would land left of the word instead.
    EXPECT_GT(XOf(latin, 11), XOf(latin, 6)) << "the final '!' belongs to the Latin paragraph";
}

// A fallback face (Arabic here) declares a line half as tall again as the
// first face's, for marks stacked higher than texts go: its lines are only as
// tall as their ink, so that Arabic captions keep the size of Latin ones,
// and nothing drawn reaches out of its line.
TEST(TextLayout, AFallbackScriptsLineIsAsTallAsItsInk) {
    const LaidOutText latin = Rasterizer().Layout("Share", Style("en", 35), 0);
    for (const char* text : {"مشاركة", "السَّلَامُ عَلَيْكُمْ", "شكرًا", "إله"}) {
        SCOPED_TRACE(text);
        const LaidOutText laid = Rasterizer().Layout(text, Style("ar", 35), 0);
        ASSERT_EQ(laid.lines.size(), 1u);
        EXPECT_GE(laid.lineHeight, latin.lineHeight);
        // A line half as tall again as the Latin one would give a ratio of 1.5 and fail here.
        EXPECT_LT(laid.lineHeight, 1.3f * latin.lineHeight);
        for (const PlacedGlyph& g : laid.glyphs) {
            const GlyphBitmap& ink = g.face->Glyph(g.glyphId);
            if (ink.height == 0) continue;
            // y grows downwards and ink.top is measured up from the baseline, so y - top is the
            // bitmap's upper edge. With y 30, top 24 and height 28 the ink spans 6 to 34. Half a
            // pixel of slack allows for rounding.
            EXPECT_GE(g.y - static_cast<float>(ink.top), -0.5f) << "glyph " << g.glyphId << " above the line";
            EXPECT_LE(g.y - static_cast<float>(ink.top) + static_cast<float>(ink.height), laid.height + 0.5f)
                << "glyph " << g.glyphId << " below the line";
        }
    }
}

TEST(TextLayout, ThaiWrapsOnlyBetweenWords) {
    const std::vector<std::u32string> words = {U"ฉัน", U"ชอบ", U"กิน",  U"ข้าว", U"ผัด",
                                               U"กับ", U"ไข่",  U"ดาว", U"ทุก",  U"วัน"};
    std::u32string sentence;
    std::vector<size_t> wordStarts;
    for (const auto& w : words) {
        // Noted before the word is appended, so the list holds 0, 3, 6, 9, 13 and so on, counted
        // in code points like line.start.
        wordStarts.push_back(sentence.size());
        sentence += w;
    }
    const std::string utf8 = UnicodeText::Encode(sentence);
    const float full = Rasterizer().Layout(utf8, Style("th"), 0).width;
    // Even the narrowest width has to hold the longest word, since a word wider than the box is
    // split between characters.
    for (int width : {60, 90, 130, 200}) {
        SCOPED_TRACE(width);
        const LaidOutText laid = Rasterizer().Layout(utf8, Style("th"), width);
        // Lines no wider than the box cannot number fewer than this: a full width of 250 in a box
        // of 60 needs at least 4.
        EXPECT_GE(laid.lines.size(), static_cast<size_t>(full / width));
        for (const LaidOutLine& line : laid.lines) {
            EXPECT_NE(std::find(wordStarts.begin(), wordStarts.end(), line.start), wordStarts.end())
                << "line starts inside a word at " << line.start;
            EXPECT_LE(line.width, width + 0.01f);
        }
        EXPECT_EQ(laid.lines.back().end, sentence.size());
    }
}

TEST(TextLayout, JapaneseLinesNeverStartWithAClosingMark) {
    const std::string text = "これは日本語の「テスト」です。長い文章も、きちんと折り返されます。（括弧）も！";
    const std::u32string closing = U"」』）、。！？・ー";
    for (int width = 40; width <= 400; width += 7) {
        const LaidOutText laid = Rasterizer().Layout(text, Style("ja"), width);
        for (size_t i = 1; i < laid.lines.size(); ++i)
            EXPECT_EQ(closing.find(laid.text[laid.lines[i].start]), std::u32string::npos)
                << "width " << width << ", line " << i;
    }
}

TEST(TextLayout, WrapsAtSpacesWithinTheWidth) {
    const LaidOutText one = Rasterizer().Layout("Save your avatar now", Style("en"), 0);
    ASSERT_EQ(one.lines.size(), 1u);
    const float wordsWidth = Rasterizer().Layout("Save your", Style("en"), 0).width;
    // The box is measured, not fixed, so the test does not hang on one font's widths. The cast
    // drops the fraction and the 1 makes up for it: 83.6 becomes 84.
    const int box =
        static_cast<int>(std::max(wordsWidth, Rasterizer().Layout("avatar now", Style("en"), 0).width)) + 1;
    // If three words fitted, the first line would rightly take "avatar" too and the expected split
    // would be wrong.
    ASSERT_LT(box, Rasterizer().Layout("Save your avatar", Style("en"), 0).width);
    const LaidOutText two = Rasterizer().Layout("Save your avatar now", Style("en"), box);
    EXPECT_EQ(LineTexts(two), (std::vector<std::u32string>{U"Save your", U"avatar now"}));
    for (const auto& line : two.lines) EXPECT_LE(line.width, box);
    // Trailing spaces neither count nor show.
    EXPECT_FLOAT_EQ(Rasterizer().Layout("Save your   ", Style("en"), 0).width, wordsWidth);
    // Without wrapping the width is ignored.
    TextStyle noWrap = Style("en");
    noWrap.wrap = false;
    EXPECT_EQ(Rasterizer().Layout("Save your avatar now", noWrap, 40).lines.size(), 1u);
}

TEST(TextLayout, BreaksAWordWiderThanTheBoxBetweenCharacters) {
    const std::string word = "Donaudampfschifffahrtsgesellschaft";
    for (int width : {60, 100, 170}) {
        SCOPED_TRACE(width);
        const LaidOutText laid = Rasterizer().Layout("Ein " + word, Style("de"), width);
        // "Ein" takes one line, so three or more means the long word was split even at the widest
        // box.
        ASSERT_GE(laid.lines.size(), 3u);
        EXPECT_EQ(LineTexts(laid).front(), U"Ein") << "the short word stays whole";
        std::u32string joined;
        for (size_t i = 1; i < laid.lines.size(); ++i) {
            EXPECT_LE(laid.lines[i].width, width + 0.01f);
            joined += LineTexts(laid)[i];
        }
        EXPECT_EQ(UnicodeText::Encode(joined), word) << "no character lost or repeated";
    }
    // A box narrower than one letter still takes a letter per line.
    EXPECT_EQ(Rasterizer().Layout("abc", Style("en"), 2).lines.size(), 3u);
}

TEST(TextLayout, HonoursExplicitLineFeeds) {
    struct Case {
        const char* text;
        std::vector<std::u32string> lines;
    };
    // A carriage return with its line feed counts as one break, two feeds in a row leave an empty
    // line between them, and a feed at the end opens an empty last line.
    const Case cases[] = {
        {"one\ntwo", {U"one", U"two"}},        {"one\r\ntwo", {U"one", U"two"}},
        {"one\n\ntwo", {U"one", U"", U"two"}}, {"one\n", {U"one", U""}},
        {"one\u2028two", {U"one", U"two"}},
    };
    TextStyle noWrap = Style("en");
    noWrap.wrap = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LaidOutText laid = Rasterizer().Layout(c.text, noWrap, 0);
        EXPECT_EQ(LineTexts(laid), c.lines);
        // Empty lines take a full step as well: "one\n\ntwo" has its tops at 0, 1 and 2 line
        // heights.
        for (size_t i = 1; i < laid.lines.size(); ++i)
            EXPECT_FLOAT_EQ(laid.lines[i].top - laid.lines[i - 1].top, laid.lineHeight);
    }
    TextStyle spaced = noWrap;
    spaced.lineSpacing = 1.5f;
    const LaidOutText laid = Rasterizer().Layout("a\nb", spaced, 0);
    // Spacing stretches the step between lines but not lineHeight itself: with a height of 40 the
    // second line starts at 60.
    EXPECT_FLOAT_EQ(laid.lines[1].top, 1.5f * laid.lineHeight);
}

TEST(TextLayout, AlignsEachLineWithinTheBlock) {
    TextStyle style = Style("en");
    style.wrap = false;
    const char* text = "a much longer line\nshort";
    // The number is the share of a line's free space that goes to its left. In a block 300 wide, a
    // line of 100 starts at 0, 100 or 200.
    for (auto [anchor, expected] :
         {std::pair{TextAnchor::LowerLeft, 0.0f}, std::pair{TextAnchor::UpperCenter, 0.5f},
          std::pair{TextAnchor::MiddleRight, 1.0f}}) {
        style.alignment = anchor;
        const LaidOutText laid = Rasterizer().Layout(text, style, 0);
        ASSERT_EQ(laid.lines.size(), 2u);
        // With no box width the block is as wide as its longest line, which therefore has no free
        // space and starts at 0 under every anchor.
        EXPECT_FLOAT_EQ(laid.lines[0].x, 0);
        EXPECT_NEAR(laid.lines[1].x, (laid.width - laid.lines[1].width) * expected, 0.01);
    }
}

}  // namespace
}  // namespace engine
