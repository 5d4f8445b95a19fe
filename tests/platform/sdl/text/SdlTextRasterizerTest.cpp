/*
 * Checks text rendering from the outside, by measuring the pictures, layouts and fits that the
 * rasterizer returns. Most checks avoid exact pixel values: they compare ink bounds, offsets and
 * sizes within small tolerances, so that they describe rules of layout rather than one fixed
 * image. The fixture's tests share one rasterizer, while the tests of the cache budget and of
 * missing fonts build their own with special settings. Pictures become coverage grids through
 * CoverageImage before their ink is measured.
 */
#include "platform/sdl/text/SdlTextRasterizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/sdl/text/CoverageImage.h"

namespace engine {
namespace {

class SdlTextRasterizerTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, so what one test has rendered may still be
    // cached in the next. A test must not count on an empty cache.
    static void SetUpTestSuite() {
        Debug::SetEcho(false);
        rasterizer_ = new SdlTextRasterizer();
    }
    static void TearDownTestSuite() {
        delete rasterizer_;
        rasterizer_ = nullptr;
    }
    static TextStyle Style(const char* language, float size = 40) {
        TextStyle style;
        style.language = language;
        style.fontSize = size;
        return style;
    }
    // A missing texture is recorded as a failure, yet the caller still gets a 0 by 0 picture, so
    // nothing dereferences a null texture and the ink scans give {-1, -1}.
    static CoverageImage Picture(const std::string& text, const TextStyle& style, int box = 1000) {
        RasterizedText r = rasterizer_->Render(text, style, box, box);
        EXPECT_TRUE(r.texture) << text;
        return r.texture ? CoverageImage::FromTexture(*r.texture) : CoverageImage{};
    }
    static SdlTextRasterizer* rasterizer_;
};
SdlTextRasterizer* SdlTextRasterizerTest::rasterizer_ = nullptr;

TEST_F(SdlTextRasterizerTest, ArabicLettersAreJoined) {
    // The same four letters, once as a word and once kept apart by zero-width non-joiners.
    const CoverageImage joined = Picture("سلام", Style("ar"));
    const CoverageImage apart = Picture("س\u200Cل\u200Cا\u200Cم", Style("ar"));
    const auto [j0, j1] = joined.InkColumns();
    const auto [a0, a1] = apart.InkColumns();
    // If the separated letters span 100 columns, the joined word has to stay below 90.
    EXPECT_LT(j1 - j0, (a1 - a0) * 0.9) << "joined forms are narrower than isolated ones";
    // A joined word is one connected stroke: few blank columns inside its ink.
    auto blankColumns = [](const CoverageImage& image, int from, int to) {
        int blank = 0;
        for (int x = from; x <= to; ++x) {
            bool ink = false;
            // The limit of 64 is lower than the 96 used for the ink bounds, so a faint joining
            // stroke is not counted as a gap.
            for (int y = 0; y < image.height && !ink; ++y) ink = image.at(x, y) > 64;
            blank += ink ? 0 : 1;
        }
        return blank;
    };
    EXPECT_LT(blankColumns(joined, j0, j1), blankColumns(apart, a0, a1));
}

TEST_F(SdlTextRasterizerTest, ScriptsShareOneBaseline) {
    // Letters without descenders from four fonts (Noto Sans, Noto Sans Thai,
    // Noto Sans Arabic, Noto Sans CJK) all end at the baseline, although the
    // fonts' ascents differ by a third of the size.
    const std::string text = "Hกا一H";
    const TextStyle style = Style("en", 40);
    const LaidOutText laid = rasterizer_->Layout(text, style, 1000);
    const RasterizedText r = rasterizer_->Render(text, style, 1000, 1000);
    ASSERT_TRUE(r.texture);
    // The indexing below relies on one glyph per character. With five glyphs xs gets six entries,
    // the last being the end of the line, so bottom(4) can read xs[5].
    ASSERT_EQ(laid.glyphs.size(), 5u);
    const CoverageImage picture = CoverageImage::FromTexture(*r.texture);
    std::vector<float> xs;
    // Layout positions and picture columns differ by the offset of the picture: a glyph at 52 with
    // an offset of 4 starts at column 48.
    for (const PlacedGlyph& g : laid.glyphs) xs.push_back(g.x - static_cast<float>(r.offsetX));
    xs.push_back(laid.width - static_cast<float>(r.offsetX));
    auto bottom = [&](size_t glyph) {
        // Two columns are trimmed at either side to keep a neighbour's edge out: a glyph from 10
        // to 40 is scanned from 12 to 38. The second value is the lowest inked row.
        return picture.InkRows(static_cast<int>(xs[glyph]) + 2, static_cast<int>(xs[glyph + 1]) - 2).second;
    };
    const int latin = bottom(0);
    EXPECT_NEAR(bottom(1), latin, 1) << "Thai";
    EXPECT_NEAR(bottom(2), latin, 2) << "Arabic";
    // 一 is a horizontal stroke a little below the middle of the ideograph box.
    const int cjk = bottom(3);
    // Rows grow downwards, so the stroke has to end between 8 and 20 rows above the Latin
    // baseline: with latin at 50, rows 31 to 41 pass.
    EXPECT_GT(cjk, latin - 40 * 0.5);
    EXPECT_LT(cjk, latin - 40 * 0.2);
    EXPECT_EQ(bottom(4), latin);
}

TEST_F(SdlTextRasterizerTest, PlacesTheTextByItsAnchor) {
    const int boxW = 300, boxH = 200;
    for (int anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE(anchor);
        TextStyle style = Style("en", 30);
        style.alignment = static_cast<TextAnchor>(anchor);
        const RasterizedText r = rasterizer_->Render("Hi", style, boxW, boxH);
        ASSERT_TRUE(r.texture);
        const int w = r.texture->width(), h = r.texture->height();
        // Anchors count row by row from the top left: 5 gives column 2 and row 1, the right edge
        // at mid height. A picture 40 wide and 30 high then belongs at about (260, 85).
        const int column = anchor % 3, row = anchor / 3;
        EXPECT_NEAR(r.offsetX, column == 0 ? 0 : column == 1 ? (boxW - w) / 2.0 : boxW - w, 1);
        EXPECT_NEAR(r.offsetY, row == 0 ? 0 : row == 1 ? (boxH - h) / 2.0 : boxH - h, 1);
    }
}

TEST_F(SdlTextRasterizerTest, WrapsWithinTheBoxAndKeepsLinesApart) {
    TextStyle style = Style("en", 30);
    const RasterizedText one = rasterizer_->Render("Share your avatar", style, 2000, 100);
    const RasterizedText three = rasterizer_->Render("Share your avatar", style, 130, 100);
    ASSERT_TRUE(one.texture && three.texture);
    EXPECT_LE(three.texture->width(), 130);
    // Asks for three lines without fixing the line height: if one line is 40 high, the wrapped
    // text must exceed 100, which two lines of about 80 would not.
    EXPECT_GT(three.texture->height(), 2.5 * one.texture->height());
    // The picture is white throughout; only alpha carries the glyphs.
    const uint8_t* p = three.texture->data();
    // The AND of the three colour bytes is 255 only when all of them are; the fourth byte, alpha,
    // is left out.
    for (size_t i = 0; i < three.texture->byteSize(); i += 4) ASSERT_EQ(p[i] & p[i + 1] & p[i + 2], 255);
}

// An empty text and a font size of zero both give a null texture, so callers have to test it
// before use.
TEST_F(SdlTextRasterizerTest, EmptyTextHasNoPicture) {
    EXPECT_FALSE(rasterizer_->Render("", Style("en"), 100, 100).texture);
    EXPECT_FALSE(rasterizer_->Render("abc", Style("en", 0), 100, 100).texture);
}

TEST_F(SdlTextRasterizerTest, CachesRenderingsByTextStyleAndBox) {
    TextStyle style = Style("en", 24);
    // The textures are compared by identity, which tells a cache hit from a new rendering with
    // equal pixels. One pixel of box width, or the bold flag alone, must lead to a different one.
    const RasterizedText a = rasterizer_->Render("cached label", style, 200, 50);
    EXPECT_EQ(rasterizer_->Render("cached label", style, 200, 50).texture, a.texture);
    EXPECT_NE(rasterizer_->Render("cached label", style, 201, 50).texture, a.texture);
    style.bold = true;
    EXPECT_NE(rasterizer_->Render("cached label", style, 200, 50).texture, a.texture);
}

TEST(SdlTextRasterizer, CacheStaysWithinItsBudget) {
    Debug::SetEcho(false);
    SdlTextRasterizer small(256 * 1024);
    TextStyle style;
    style.fontSize = 30;
    for (int i = 0; i < 60; ++i) {
        small.Render("label number " + std::to_string(i), style, 400, 60);
        // Checked after every rendering, so the cache may not exceed its 262144 bytes even between
        // two calls.
        ASSERT_LE(small.cache().bytes(), 256u * 1024);
    }
    // The 60 labels all differ. More than one left means the cache is not simply emptied each
    // time, and fewer than 60 means that older entries were dropped.
    EXPECT_GT(small.cache().count(), 1u);
    EXPECT_LT(small.cache().count(), 60u);
}

TEST(SdlTextRasterizer, MissingFontsAreReportedNotFatal) {
    Debug::SetEcho(false);
    // Removes lines logged by earlier tests, so the family names found below come from the
    // rasterizers built here.
    Debug::ClearLines();
    SdlTextRasterizer partial(1 << 20, [](const std::string&) {
        return std::vector<std::string>{"No Such Family Sans", "Noto Sans"};
    });
    TextStyle style;
    EXPECT_TRUE(partial.Render("still drawn", style, 300, 60).texture);
    EXPECT_TRUE(Debug::Contains("No Such Family Sans"));
    // Noto Sans alone has no Thai letters, so this also shows that the supplied list is the whole
    // chain and no default font is added.
    EXPECT_FALSE(partial.Covers("สวัสดี", ""));

    SdlTextRasterizer none(1 << 20,
                           [](const std::string&) { return std::vector<std::string>{"Nothing Here"}; });
    // With no usable font at all, construction still succeeds and rendering gives a null texture.
    EXPECT_FALSE(none.Render("nothing to draw with", style, 300, 60).texture);
    EXPECT_TRUE(Debug::Contains("Nothing Here"));
    EXPECT_FALSE(none.Covers("a", ""));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A caption fitted to its box: the size it gets, and the lines it makes there,
// which break only between words.
TEST_F(SdlTextRasterizerTest, CaptionsShrinkToFitAndNeverBreakInsideAWord) {
    SdlTextRasterizer& r = *rasterizer_;
    struct Case {
        const char* what;
        const char* text;
        const char* language;
        bool wrap;
        int width, height;
        bool shrinks;  // drawn below its own size
        int lines;
    };
    // The two "Clear layer" rows show which limit decides: a box 120 high takes two lines at full
    // size, while one 50 high forces the words onto one line at a smaller size.
    const Case cases[] = {
        {"one word in a narrow pill", "Exportieren", "de", true, 150, 60, true, 1},
        {"one word on a single line", "Κοινοποίηση", "el", false, 150, 60, true, 1},
        {"two words on two lines at full size", "Clear layer", "en", true, 130, 120, false, 2},
        {"two words on one line when the box is short", "Clear layer", "en", true, 140, 50, true, 1},
        {"Arabic", "مسح الطبقة", "ar", false, 140, 60, true, 1},
        {"Thai, between dictionary words", "ล้างทั้งหมดเลย", "th", true, 200, 130, false, 2},
        {"a text that fits", "OK", "en", false, 200, 60, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style;
        style.language = c.language;
        style.fontSize = 40;
        style.minFontSize = 20;
        style.ellipsis = true;
        style.wrap = c.wrap;
        const TextFit fit = r.Fit(c.text, style, c.width, c.height);
        EXPECT_TRUE(fit.fits);
        EXPECT_FALSE(fit.ellipsized);
        EXPECT_FALSE(fit.brokeWord);
        // Comparing the two flags catches both errors: a text shrunk without need and one left at
        // 40 that should have shrunk.
        EXPECT_EQ(fit.fontSize < 40, c.shrinks) << fit.fontSize;
        EXPECT_GE(fit.fontSize, 20);
        EXPECT_EQ(fit.lines, c.lines);
        EXPECT_LE(fit.width, c.width + 0.5f);
        EXPECT_LE(fit.height, c.height + 0.5f);
        // The size is the largest that fits: a pixel more does not.
        if (c.shrinks) {
            TextStyle bigger = style;
            bigger.fontSize = fit.fontSize + 1;
            // Clearing the minimum keeps the size at exactly one above the fitted one, so a fit of
            // 27 is tried again at 28. Being too wide, too high or having a word wider than the
            // line is each enough to prove that it does not fit.
            bigger.minFontSize = 0;
            const LaidOutText laid = r.Layout(c.text, bigger, c.wrap ? c.width : 0);
            EXPECT_TRUE(laid.wordTooWide || laid.width > c.width + 0.5f || laid.height > c.height + 0.5f);
        }
    }
}

TEST_F(SdlTextRasterizerTest, PastTheSmallestSizeTheTextEndsInAnEllipsis) {
    SdlTextRasterizer& r = *rasterizer_;
    TextStyle style;
    style.language = "en";
    style.fontSize = 40;
    style.minFontSize = 30;
    style.ellipsis = true;

    // One line: cut at a character, with the ellipsis inside the box.
    style.wrap = false;
    const TextFit line = r.Fit("Donaudampfschifffahrtsgesellschaft", style, 200, 60);
    EXPECT_TRUE(line.ellipsized);
    EXPECT_TRUE(line.fits);
    // The size goes down to the minimum before anything is cut, so a shortened text is drawn at
    // 30, not at 40.
    EXPECT_EQ(line.fontSize, 30);
    EXPECT_EQ(line.lines, 1);

    // Wrapped: the lines that fit the height, the last one ending in the ellipsis.
    style.wrap = true;
    const char* paragraph = "one two three four five six seven eight nine ten eleven twelve";
    const TextFit lines = r.Fit(paragraph, style, 200, 100);
    EXPECT_TRUE(lines.ellipsized);
    EXPECT_TRUE(lines.fits);
    // The number of lines depends on the font's line height, so it is left open and the height of
    // the box sets the limit.
    EXPECT_GE(lines.lines, 1);
    EXPECT_LE(lines.height, 100.5f);

    // The picture drawn is the fitted one.
    const RasterizedText drawn = r.Render("Donaudampfschifffahrtsgesellschaft", TextStyle{style}, 200, 60);
    ASSERT_TRUE(drawn.texture);
    // Allows the texture two pixels more than the box width of 200.
    EXPECT_LE(drawn.texture->width(), 202);

    // Without a smallest size nothing shrinks, and a word too wide is cut as before.
    style.minFontSize = 0;
    style.ellipsis = false;
    const TextFit plain = r.Fit("Donaudampfschifffahrtsgesellschaft", style, 200, 400);
    EXPECT_EQ(plain.fontSize, 40);
    // Wrapping is still on here, so the long word is split between lines at full size instead of
    // being shortened.
    EXPECT_TRUE(plain.brokeWord);
    EXPECT_FALSE(plain.ellipsized);
}

}  // namespace
}  // namespace engine
