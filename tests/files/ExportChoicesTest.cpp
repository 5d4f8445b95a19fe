// The export sheet's choices against the compositor's own picture: the
// default is the plain export byte for byte, other sizes are that picture
// scaled, the transparent one lacks only the background, the round one is cut
// to the circle with a soft edge.
#include <gtest/gtest.h>

#include <cmath>

#include "FilesFixture.h"
#include "files/ExportChoices.h"
#include "files/ExportSheet.h"
#include "files/PictureScaler.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"

namespace fs = std::filesystem;

namespace {

using filestest::FilesTest;

class ExportChoicesTest : public FilesTest {
  protected:
    bool StartPackaged() {
        if (!StartOnPackagedData()) return false;
        host->frameDt = 0.5f;
        // A full avatar: a part on every layer, three accessories, colours.
        editor().SeededAvatar("export choices");
        for (int32_t part : {0, 2, 4}) L("accessories").SetPart(part);
        return true;
    }
    engine::TexturePtr Export(const ExportChoices* choices) {
        share.gallery.clear();
        const size_t baseline = engine.runningTaskCount();
        if (choices)
            editor().ExportAvatarWith(*choices);
        else
            editor().ExportAvatar();
        for (int i = 0; i < 100000 && engine.runningTaskCount() > baseline; ++i) Step();
        share.FinishGallerySave();
        share.PressAlertButton();
        return share.gallery.empty() ? nullptr : share.gallery.back();
    }
};

const uint8_t* Px(const engine::Texture2D& t, int x, int y) {
    return t.RowTopDown(y) + static_cast<size_t>(x) * 4;
}

// The mean difference per channel between `small` and `big` averaged down over blocks of `k` x `k`.
double MeanDifferenceFromBlocks(const engine::Texture2D& small, const engine::Texture2D& big, int k) {
    double sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            for (int c = 0; c < 4; ++c) {
                // Premultiplied averages, as a filter that knows transparency takes them.
                double v = 0, a = 0;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx) {
                        const uint8_t* p = Px(big, x * k + dx, y * k + dy);
                        a += p[3];
                        v += c == 3 ? p[3] : p[c] * (p[3] / 255.0);
                    }
                const double expected = c == 3 ? a / (k * k) : (a > 0 ? v / a * 255 : 0);
                const uint8_t* s = Px(small, x, y);
                if (c < 3 && (s[3] == 0 || a == 0)) continue;
                sum += std::abs(s[c] - expected);
            }
    return sum / (small.width() * small.height() * 4.0);
}

TEST_F(ExportChoicesTest, EverySizeIsTheCompositorsPictureAndTheDefaultIsUnchanged) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    const engine::TexturePtr plain = Export(nullptr);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->width(), 1024);

    const ExportChoices defaults;
    const engine::TexturePtr same = Export(&defaults);
    ASSERT_TRUE(same);
    ASSERT_EQ(same->byteSize(), plain->byteSize());
    EXPECT_TRUE(std::equal(same->data(), same->data() + same->byteSize(), plain->data()))
        << "the default choices changed the picture";

    for (int size : {256, 512, 2048}) {
        SCOPED_TRACE(size);
        ExportChoices choices;
        choices.size = size;
        const engine::TexturePtr scaled = Export(&choices);
        ASSERT_TRUE(scaled);
        ASSERT_EQ(scaled->width(), size);
        ASSERT_EQ(scaled->height(), size);
        // Smaller: close to the 1024 picture averaged over blocks; larger: the
        // 1024 picture comes back when it is averaged down again. A picture
        // shifted by a pixel or filtered without care for transparency is
        // several times further off.
        const double off = size < 1024 ? MeanDifferenceFromBlocks(*scaled, *plain, 1024 / size)
                                       : MeanDifferenceFromBlocks(*plain, *scaled, size / 1024);
        EXPECT_LT(off, 1.5) << "mean difference per channel";
    }
}

TEST_F(ExportChoicesTest, TransparentLeavesOutOnlyTheBackgroundAndRoundCutsTheCircle) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    const engine::TexturePtr plain = Export(nullptr);
    ASSERT_TRUE(plain);

    ExportChoices transparent;
    transparent.transparent = true;
    const engine::TexturePtr t = Export(&transparent);
    ASSERT_TRUE(t);
    size_t clear = 0, opaque = 0, differ = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint8_t* p = Px(*t, x, y);
            if (p[3] == 0) ++clear;
            // Where the parts cover the background, the picture is the plain
            // export's. (Only where two soft edges meet over nothing does the
            // merge rule make a pixel opaque that the background showed through.)
            if (p[3] == 255) {
                ++opaque;
                const uint8_t* q = Px(*plain, x, y);
                if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differ;
            }
        }
    EXPECT_LT(differ, opaque / 100);
    EXPECT_EQ(Px(*t, 0, 0)[3], 0) << "the corner shows only the background";
    EXPECT_GT(clear, 1024u * 1024 / 5);
    EXPECT_GT(opaque, 1024u * 1024 / 5);
    for (int y = 0; y < 1024; y += 64) EXPECT_EQ(Px(*plain, 0, y)[3], 255) << "the plain export is opaque";

    ExportChoices round;
    round.round = true;
    const engine::TexturePtr r = Export(&round);
    ASSERT_TRUE(r);
    size_t soft = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            const double d = std::hypot(x + 0.5 - 512, y + 0.5 - 512);
            const uint8_t* p = Px(*r, x, y);
            const uint8_t* q = Px(*plain, x, y);
            if (d < 511) {
                ASSERT_TRUE(std::equal(p, p + 4, q)) << "inside the circle at " << x << "," << y;
            } else if (d > 513) {
                ASSERT_EQ(p[3], 0) << "outside the circle at " << x << "," << y;
            } else if (p[3] > 0 && p[3] < 255) {
                ++soft;
            }
        }
    // The edge is a ramp all the way round, not a staircase of whole pixels.
    EXPECT_GT(soft, 2000u);

    ExportChoices all{256, true, true};
    const engine::TexturePtr small = Export(&all);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 256);
    EXPECT_EQ(Px(*small, 0, 0)[3], 0);
    EXPECT_EQ(Px(*small, 128, 250)[3], 255) << "the clothes at the bottom middle stay";
}

TEST(PictureScaler, KeepsFlatColoursAndTransparentColoursDoNotBleed) {
    // Opaque red on the left half, fully transparent green on the right.
    engine::Texture2D picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.SetPixel(x, y, x < 32 ? engine::Color(1, 0, 0, 1) : engine::Color(0, 1, 0, 0));
    for (int size : {16, 48, 128}) {
        SCOPED_TRACE(size);
        const engine::TexturePtr scaled = PictureScaler::Resize(picture, size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = Px(*scaled, x, y);
                if (p[3] == 0) continue;
                // Every pixel with any coverage is red: no green from the transparent side.
                ASSERT_EQ(p[1], 0) << x << "," << y;
                ASSERT_EQ(p[0], 255) << x << "," << y;
            }
        EXPECT_EQ(Px(*scaled, 0, size / 2)[3], 255);
        EXPECT_EQ(Px(*scaled, size - 1, size / 2)[3], 0);
    }
}

TEST_F(FilesTest, ExportSheetOpensOnTheLastChoiceAndRemembersTheOneExported) {
    assets.Text("xml/avatar.xml", "<parts><l file='background' z='0'/></parts>");
    assets.Parts("background", 2, 8);
    Start();
    engine::GameObject* object = engine.CreateRoot("sheet");
    auto* sheet = object->AddComponent<ExportSheet>();
    std::vector<engine::Image*> fills;
    for (size_t i = 0; i < sheet->sizeFills.size(); ++i) {
        sheet->sizeFills[i] = object->CreateChild("fill")->AddComponent<engine::Image>();
        fills.push_back(sheet->sizeFills[i]);
    }
    sheet->chosenFill = engine::Color(1, 0, 0, 1);
    sheet->idleFill = engine::Color(0, 0, 1, 1);
    std::vector<ExportChoices> exported;
    sheet->onExport = [&](const ExportChoices& c) { exported.push_back(c); };

    sheet->Open();
    EXPECT_EQ(sheet->choices(), ExportChoices{});
    EXPECT_EQ(fills[2]->color, sheet->chosenFill) << "1024 is chosen at first";
    sheet->SelectSize(2048);
    sheet->SelectSize(300);  // not offered: ignored
    sheet->ToggleRound();
    sheet->Export();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0], (ExportChoices{2048, false, true}));
    EXPECT_FALSE(sheet->isOpen());

    sheet->Open();
    EXPECT_EQ(sheet->choices(), (ExportChoices{2048, false, true}));
    EXPECT_EQ(fills[3]->color, sheet->chosenFill);
    EXPECT_EQ(fills[2]->color, sheet->idleFill);
    // Separate layers come at the avatar's own size and square only, both ways round.
    sheet->ToggleLayers();
    EXPECT_EQ(sheet->choices(), (ExportChoices{1024, false, false, true}));
    sheet->ToggleRound();
    EXPECT_EQ(sheet->choices(), (ExportChoices{1024, false, true, false}));
    sheet->ToggleRound();
    sheet->ToggleLayers();
    sheet->SelectSize(512);
    EXPECT_FALSE(sheet->choices().layers);
    sheet->SelectSize(1024);
    sheet->ToggleLayers();
    sheet->Export();
    EXPECT_TRUE(ExportChoices::Remembered().layers);

    // A size the sheet does not offer, or layers beside a crop, from an edited settings file, is not taken.
    settings->SetInt("exportRound", 1);
    EXPECT_FALSE(ExportChoices::Remembered().layers);
    settings->SetInt("exportSize", 333);
    EXPECT_EQ(ExportChoices::Remembered().size, 1024);
}

}  // namespace
