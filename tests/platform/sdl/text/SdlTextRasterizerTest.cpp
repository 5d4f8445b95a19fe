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
    EXPECT_LT(j1 - j0, (a1 - a0) * 0.9) << "joined forms are narrower than isolated ones";
    // A joined word is one connected stroke: few blank columns inside its ink.
    auto blankColumns = [](const CoverageImage& image, int from, int to) {
        int blank = 0;
        for (int x = from; x <= to; ++x) {
            bool ink = false;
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
    ASSERT_EQ(laid.glyphs.size(), 5u);
    const CoverageImage picture = CoverageImage::FromTexture(*r.texture);
    std::vector<float> xs;
    for (const PlacedGlyph& g : laid.glyphs) xs.push_back(g.x - static_cast<float>(r.offsetX));
    xs.push_back(laid.width - static_cast<float>(r.offsetX));
    auto bottom = [&](size_t glyph) {
        return picture.InkRows(static_cast<int>(xs[glyph]) + 2, static_cast<int>(xs[glyph + 1]) - 2).second;
    };
    const int latin = bottom(0);
    EXPECT_NEAR(bottom(1), latin, 1) << "Thai";
    EXPECT_NEAR(bottom(2), latin, 2) << "Arabic";
    // 一 is a horizontal stroke a little below the middle of the ideograph box.
    const int cjk = bottom(3);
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
    EXPECT_GT(three.texture->height(), 2.5 * one.texture->height());
    // The picture is white throughout; only alpha carries the glyphs.
    const uint8_t* p = three.texture->data();
    for (size_t i = 0; i < three.texture->byteSize(); i += 4) ASSERT_EQ(p[i] & p[i + 1] & p[i + 2], 255);
}

TEST_F(SdlTextRasterizerTest, EmptyTextHasNoPicture) {
    EXPECT_FALSE(rasterizer_->Render("", Style("en"), 100, 100).texture);
    EXPECT_FALSE(rasterizer_->Render("abc", Style("en", 0), 100, 100).texture);
}

TEST_F(SdlTextRasterizerTest, CachesRenderingsByTextStyleAndBox) {
    TextStyle style = Style("en", 24);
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
        ASSERT_LE(small.cache().bytes(), 256u * 1024);
    }
    EXPECT_GT(small.cache().count(), 1u);
    EXPECT_LT(small.cache().count(), 60u);
}

TEST(SdlTextRasterizer, MissingFontsAreReportedNotFatal) {
    Debug::SetEcho(false);
    Debug::ClearLines();
    SdlTextRasterizer partial(1 << 20, [](const std::string&) {
        return std::vector<std::string>{"No Such Family Sans", "Noto Sans"};
    });
    TextStyle style;
    EXPECT_TRUE(partial.Render("still drawn", style, 300, 60).texture);
    EXPECT_TRUE(Debug::Contains("No Such Family Sans"));
    EXPECT_FALSE(partial.Covers("สวัสดี", ""));

    SdlTextRasterizer none(1 << 20,
                           [](const std::string&) { return std::vector<std::string>{"Nothing Here"}; });
    EXPECT_FALSE(none.Render("nothing to draw with", style, 300, 60).texture);
    EXPECT_TRUE(Debug::Contains("Nothing Here"));
    EXPECT_FALSE(none.Covers("a", ""));
}

}  // namespace
}  // namespace engine
