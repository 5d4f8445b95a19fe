/*
 * Checks how the chosen part pictures are merged into one 1024 x 1024 picture, from the colour
 * arithmetic up to the finished export. The first tests compare the merge and tint rule with
 * worked numbers, then hold the byte kernels to that rule. The fixture tests run an export or a
 * share as a task over frames on a virtual clock and check progress, messages, the restored avatar
 * and the resulting pixels. The last tests run the separate render command and check its status,
 * messages and output file. Textures keep their top row first while the colour arrays start at the
 * bottom, so ColoursOf and BytesOf flip the rows on the way in and out.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "FilesFixture.h"
#include "files/AvatarFile.h"
#include "files/MergeKernel.h"
#include "files/TransparencyCapture.h"
#include "platform/engine/RectTransform.h"
#include "support/ProgramHarness.h"

using engine::Color;
using filestest::FilesTest;

namespace {

namespace fs = std::filesystem;

// Side of the square canvas in pixels. Merge takes no canvas size, so each canvas array handed to
// it has to hold exactly kSide * kSide colours.
constexpr int kSide = 1024;
using Pixels = std::vector<Color>;
using Bytes = std::vector<uint8_t>;

// Index into a canvas whose row 0 is at the bottom: column 5 of row 7 is 7 * 1024 + 5 = 7173. Both
// coordinates must lie in 0 to 1023, as nothing is checked here.
size_t At(int x, int y) {
    return static_cast<size_t>(y) * kSide + x;
}

std::string Show(Color c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}

// Bytes (top row first, as textures keep them) to colours (bottom row first,
// as the colour rule reads a picture), and back with the alpha clamped.
Pixels ColoursOf(const uint8_t* bytes, int width, int height) {
    Pixels out(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = bytes + (static_cast<size_t>(row) * width + x) * 4;
            // The row is mirrored: with a height of 1024, the top row 0 of the bytes lands in row
            // 1023 of the colours.
            out[static_cast<size_t>(height - 1 - row) * width + x] = Color::FromBytes(p[0], p[1], p[2], p[3]);
        }
    return out;
}

Bytes BytesOf(const Pixels& colours, int width, int height) {
    Bytes out(colours.size() * 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // Uses the same mirrored index as ColoursOf, so going there and back puts each pixel
            // in its old place.
            const Color& c = colours[static_cast<size_t>(height - 1 - row) * width + x];
            uint8_t* p = out.data() + (static_cast<size_t>(row) * width + x) * 4;
            p[0] = Color::ToByte(c.r);
            p[1] = Color::ToByte(c.g);
            p[2] = Color::ToByte(c.b);
            // Alpha can pass 1 in a merge, where opaque over opaque gives 2. As a byte such an
            // alpha is 255.
            p[3] = Color::ToByte(c.a);
        }
    return out;
}

// The first byte where two pictures differ, or "" when they agree.
std::string FirstDifference(const Bytes& got, const Bytes& want, int width) {
    // Needed before the loop, which reads both arrays by the same index.
    if (got.size() != want.size()) return "sizes differ";
    size_t count = 0, first = 0;
    // The counter rises for each differing byte, but the position is kept only while the count is
    // still 0, so `first` stays at the earliest difference.
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && count++ == 0) first = i;
    if (count == 0) return "";
    const size_t pixel = first / 4;
    // Turns the byte index into a place: with a width of 1024, byte 4100 belongs to pixel 1025,
    // which is column 1 of row 1, channel 0.
    return std::to_string(count) + " bytes differ, first at column " + std::to_string(pixel % width) +
           ", row from the top " + std::to_string(pixel / width) + ", channel " + std::to_string(first % 4) +
           ": " + std::to_string(got[first]) + " instead of " + std::to_string(want[first]);
}

// ------------------------------------------------------------------ the colour rule

struct MergeCase {
    const char* name;
    Color canvas;  // every canvas pixel before the merge
    int size;
    std::function<Color(int column, int row)> picture;  // row 0 at the bottom
    Color tint;
    // Distances from the canvas's right and top edges to the picture's. The lower left pixel lands
    // at column 1024 - size - finishX and row 1024 - size - finishY, so negative values move the
    // picture out to the right and upwards.
    int finishX, finishY;
    std::vector<std::tuple<int, int, Color>> probes;  // canvas x, y and the colour expected there
    // Covers what the probes do not look at: a stray write anywhere else on the canvas changes
    // this count.
    size_t changed;                                   // canvas pixels that differ from `canvas` afterwards
};

// A picture whose every pixel tells where it came from.
Color Coordinates(int column, int row) {
    // For columns and rows below 1024 the quotients are exact floats, since 1024 is a power of
    // two. A probe can therefore name the very pixel it expects.
    return Color(column / 1024.0f, row / 1024.0f, 0.5f, 1);
}

TEST(CompositorRuleTest, MergeAndTintOnColourArrays) {
    const Color white = Color::white();
    const Color clear = Color::clear();
    const Color opaque(0.25f, 0.5f, 0.75f, 1);
    const auto flat = [](Color c) { return [c](int, int) { return c; }; };
    // Where the canvas alpha is not 0, each channel moves towards the picture by the picture's
    // alpha, and that alpha is then added once more. For alpha 0.5 over opaque, red is 0.25 +
    // (0.75 - 0.25) * 0.5 = 0.5 and alpha is 1 + (0.5 - 1) * 0.5 + 0.5 = 1.25. For placement, size
    // 4 with offsets 100 and 200 starts at column 1024 - 4 - 100 = 920 and row 1024 - 4 - 200 =
    // 820.
    const MergeCase cases[] = {
        {"over a canvas pixel of alpha 0 the picture's pixel is taken as it is",
         Color(1, 1, 1, 0),
         1,
         flat(Color(0.2f, 0.4f, 0.6f, 0.3f)),
         white,
         0,
         0,
         {{1023, 1023, Color(0.2f, 0.4f, 0.6f, 0.3f)}},
         1},
        {"alpha 1 over opaque: the picture's colour with alpha 2",
         opaque,
         1,
         flat(Color(1, 0.5f, 0, 1)),
         white,
         0,
         0,
         {{1023, 1023, Color(1, 0.5f, 0, 2)}},
         1},
        {"alpha 0.5 over opaque: the average colour with alpha 1.25",
         opaque,
         1,
         flat(Color(0.75f, 1, 0.25f, 0.5f)),
         white,
         0,
         0,
         {{1023, 1023, Color(0.5f, 0.75f, 0.5f, 1.25f)}},
         1},
        {"alpha 0 over opaque changes nothing",
         opaque,
         1,
         flat(Color(1, 1, 1, 0)),
         white,
         0,
         0,
         {{1023, 1023, opaque}},
         0},
        {"side 1024 at offsets 0 covers every pixel, column 0 and row 0 too",
         clear,
         1024,
         Coordinates,
         white,
         0,
         0,
         {{0, 0, Coordinates(0, 0)},
          {0, 1023, Coordinates(0, 1023)},
          {1023, 0, Coordinates(1023, 0)},
          {1023, 1023, Coordinates(1023, 1023)},
          {5, 7, Coordinates(5, 7)}},
         size_t{kSide} * kSide},
        {"offsets 10 and 20 start the picture at -10, -20: 10 columns and 20 rows fall off",
         clear,
         1024,
         Coordinates,
         white,
         10,
         20,
         {{0, 0, Coordinates(10, 20)},
          {1013, 1003, Coordinates(1023, 1023)},
          {1014, 500, clear},
          {500, 1004, clear}},
         size_t{1014} * 1004},
        {"a small picture sits finishX from the right and finishY below the top, bottom row down",
         clear,
         4,
         Coordinates,
         white,
         100,
         200,
         {{920, 820, Coordinates(0, 0)}, {923, 820, Coordinates(3, 0)}, {923, 823, Coordinates(3, 3)}},
         16},
        {"negative offsets push it past the right and top edges",
         clear,
         4,
         Coordinates,
         white,
         -2,
         -3,
         {{1022, 1023, Coordinates(0, 0)}, {1023, 1023, Coordinates(1, 0)}},
         2},
        {"a colour multiplies all four channels",
         clear,
         1,
         flat(Color(1, 0.5f, 0.25f, 1)),
         Color(0.5f, 0.5f, 1, 0.5f),
         0,
         0,
         {{1023, 1023, Color(0.5f, 0.25f, 0.25f, 0.5f)}},
         1},
        {"the tinted alpha is the blend's weight",
         opaque,
         1,
         flat(white),
         Color(0.5f, 0.25f, 0.75f, 0.5f),
         0,
         0,
         {{1023, 1023, Color(0.375f, 0.375f, 0.75f, 1.25f)}},
         1},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels canvas(size_t{kSide} * kSide, c.canvas);
        Pixels picture(static_cast<size_t>(c.size) * c.size);
        for (int r = 0; r < c.size; ++r)
            for (int col = 0; col < c.size; ++col)
                picture[static_cast<size_t>(r) * c.size + col] = c.picture(col, r);
        const Pixels untinted = picture;
        // Comparing addresses shows that the array passed in is changed in place and returned, not
        // a copy. The merge below is held to the same.
        EXPECT_EQ(&TransparencyCapture::colorize(picture, c.tint), &picture);
        if (c.tint == white) {
            EXPECT_EQ(picture, untinted) << "white must leave the picture as it is";
        }
        EXPECT_EQ(&TransparencyCapture::Merge(canvas, picture, c.finishX, c.finishY, c.size), &canvas);
        for (const auto& [x, y, want] : c.probes)
            EXPECT_EQ(canvas[At(x, y)], want) << "at " << x << ", " << y << ": " << Show(canvas[At(x, y)]);
        EXPECT_EQ(static_cast<size_t>(std::count_if(canvas.begin(), canvas.end(),
                                                    [&](const Color& p) { return !(p == c.canvas); })),
                  c.changed);
    }
}

// Random RGBA bytes whose alphas are 0, 255 and everything between in about
// equal shares, so that both the copy and the blend paths are taken, alone
// and side by side.
Bytes RandomPixels(std::mt19937& rng, size_t count) {
    std::uniform_int_distribution<int> byte(0, 255), kind(0, 2), between(1, 254);
    Bytes out(count * 4);
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) out[i * 4 + k] = static_cast<uint8_t>(byte(rng));
        const int k = kind(rng);
        // Two of the three kinds are the extreme alphas. A plain draw from 0 to 255 would give
        // each of them only about once in 256 pixels.
        out[i * 4 + 3] = static_cast<uint8_t>(k == 0 ? 0 : k == 1 ? 255 : between(rng));
    }
    return out;
}

// The byte kernels are the colour rule on bytes: bytes to colours, the rule,
// the alpha clamped, back to bytes, with not one byte of difference.
TEST(CompositorRuleTest, ByteKernelsAgreeWithTheColourRule) {
    // The seed is set, so a failing run can be repeated with the same pixels.
    std::mt19937 rng(20240613);
    struct Placement {
        const char* name;
        int size, finishX, finishY;
    };
    // The start column is 1024 - size - finishX: size 300 with 900 starts at -176, so 176 columns
    // fall off on the left, and size 1100 with -38 starts at -38 and overhangs by 38 on both
    // sides. The last row has to be worked out in a wider type, because 1024 - 10 - INT_MIN does
    // not fit an int.
    const Placement placements[] = {
        {"the whole canvas", 1024, 0, 0},
        {"cut by the left and bottom edges", 300, 900, 850},
        {"cut by the right and top edges", 300, -100, -150},
        {"cut by all four edges", 1100, -38, -38},
        {"inside, odd width", 37, 500, 600},
        {"the lower left pixel", 1, 1023, 1023},
        {"outside", 50, 2000, -3000},
        {"offsets at the ends of the int range", 10, INT_MAX, INT_MIN},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        const Bytes canvas = RandomPixels(rng, size_t{kSide} * kSide);
        const Bytes picture = RandomPixels(rng, static_cast<size_t>(p.size) * p.size);

        // Both routes start from the same canvas bytes. The kernel changes this copy, while the
        // rule works on colours made from the untouched one.
        Bytes kernel = canvas;
        MergeKernel::Merge(kernel.data(), picture.data(), p.size, p.size, p.finishX, p.finishY);

        Pixels colours = ColoursOf(canvas.data(), kSide, kSide);
        TransparencyCapture::Merge(colours, ColoursOf(picture.data(), p.size, p.size), p.finishX, p.finishY,
                                   p.size);
        EXPECT_EQ(FirstDifference(kernel, BytesOf(colours, kSide, kSide), kSide), "");
    }

    // Every byte value in every channel, then random pixels.
    Bytes pixels(256 * 4);
    // Red, blue and alpha count up while green counts down, so the 256 pixels hold each byte value
    // in each channel without being plain greys.
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 4; ++k) pixels[v * 4 + k] = static_cast<uint8_t>(k == 1 ? 255 - v : v);
    const Bytes more = RandomPixels(rng, 4096);
    pixels.insert(pixels.end(), more.begin(), more.end());
    const int count = static_cast<int>(pixels.size() / 4);
    std::uniform_real_distribution<float> unit(0, 1);
    // The last tint lies outside 0 to 1 on purpose: its products can fall below 0 or above 1, and
    // the kernel must clamp them just as the conversion to bytes does.
    std::vector<Color> tints = {Color::white(), Color::clear(), Color(0.5f, 0.8f, 0.3f, 0.6f),
                                Color(1 / 255.0f, 254 / 255.0f, 0.5f, 1), Color(1.5f, 2, -0.5f, 1)};
    for (int i = 0; i < 8; ++i) tints.emplace_back(unit(rng), unit(rng), unit(rng), unit(rng));
    for (const Color& tint : tints) {
        SCOPED_TRACE("tint " + Show(tint));
        Bytes kernel = pixels;
        MergeKernel::Colorize(kernel.data(), static_cast<size_t>(count), tint);
        // The pixels are treated as one long row. With a height of 1 the row flip changes nothing,
        // so positions in a reported difference match the list.
        Pixels colours = ColoursOf(pixels.data(), count, 1);
        TransparencyCapture::colorize(colours, tint);
        EXPECT_EQ(FirstDifference(kernel, BytesOf(colours, count, 1), count), "");
    }
}

// ------------------------------------------------------------------ the export task

const Color kRed(1, 0, 0, 1);
const Color kBlue(0, 0, 1, 1);

// Two empty layers under the background, an empty one right above it, a
// multiselect hair layer, eyes and glasses that may be taken off.
const char* const kCatalogue =
    "<parts>"
    "<l file='shadow' z='0' nullable='true'/>"
    "<l file='glow' z='1' nullable='true'/>"
    "<l file='background' z='5'/>"
    "<l file='hat' z='8' nullable='true'/>"
    "<l file='hair' z='10' multiselect='true' colorize='true'/>"
    "<l file='eyes' z='20'/>"
    "<l file='glasses' z='30' nullable='true'/>"
    "</parts>";

// Reports the progress bar's scale at the moment an image element is created.
class CreationProbe : public engine::ComponentOf<CreationProbe> {
  public:
    // Where to write and what to read. The probe owns neither, so both must outlive the elements
    // that carry it.
    std::vector<float>* seen = nullptr;
    const engine::RectTransform* bar = nullptr;

  protected:
    void Awake() override {
        // Both pointers are still null while the probe is being added to the template, so nothing
        // is recorded then. Elements made from the template later carry the pointers along and do
        // record.
        if (seen && bar) seen->push_back(bar->localScale.x);
    }
};

// Notes the progress bar's scale when the picture is handed to the gallery.
class WatchedShare : public filestest::FakeShare {
  public:
    const engine::RectTransform* bar = nullptr;
    std::vector<float> atGallerySave;
    void SaveToGallery(const engine::Texture2D& texture, std::function<void(bool)> onFinished) override {
        // The scale has to be read before the call is passed on, so that it is the value at the
        // moment of the hand-over.
        if (bar) atGallerySave.push_back(bar->localScale.x);
        FakeShare::SaveToGallery(texture, std::move(onFinished));
    }
};

class ExportTest : public FilesTest {
  protected:
    // The store host is a static that one of the tests changes. It is put back here because it
    // would otherwise reach the tests that run afterwards.
    void TearDown() override {
        TransparencyCapture::storeHost = "play.google.com";
        FilesTest::TearDown();
    }

    // The export catalogue: a 1024 background, 8 x 8 hair and eyes placed by
    // the size table, 16 x 16 glasses.
    Layers* StartExportEditor() {
        assets.Text("xml/avatar.xml", kCatalogue);
        for (const char* t : {"shadow", "glow", "hat"}) assets.Png("p/" + std::string(t) + "_0", 2, 2);
        assets.SquareParts("background", 2, kSide, Color(0.25f, 0.5f, 0.75f, 1));
        assets.SquareParts("hair", 4, 8, Color(1, 1, 1, 0.5f));
        assets.SquareParts("eyes", 2, 8, kBlue);
        assets.SquareParts("glasses", 2, 16, kRed);
        // Each line holds a picture's name, its side and its distances from the right and the top
        // edge. The background has no line and is merged at offsets 0.
        assets.Text("images/sizes.txt",
                    "hair_0 8 0 0\nhair_2 8 100 200\neyes_0 8 500 500\nglasses_1 16 40 40\n");
        Layers* layers = Start();
        // Hair allows several parts, so 0 and 2 are both selected and make two pictures for one
        // layer. The eyes need no call because a layer that cannot be empty starts with a part.
        L("hair").SetPart(0);
        L("hair").SetPart(2);
        L("glasses").SetPart(1);
        return layers;
    }

    // A fresh editor for the next case of a table, with a fresh plugin.
    void Restart() {
        TearDown();
        SetUp();
        // The recorded toasts, alerts and pictures would otherwise carry over, and the next case
        // counts them from zero.
        share = filestest::FakeShare();
    }

    bool exporterShown() const { return scene->exporter->activeSelf(); }
    float bar() const { return scene->progressBar->transform().localScale.x; }

    // Runs frames until the tasks started since `baseline` have ended.
    void RunToEnd(size_t baseline, int maxFrames = 100000) {
        // The frame limit turns an export that never finishes into a failed check instead of a
        // test that hangs.
        for (int i = 0; i < maxFrames && engine.runningTaskCount() > baseline; ++i) Step();
        ASSERT_EQ(engine.runningTaskCount(), baseline) << "the export did not end";
    }

    // Copies the selection by layer title, so that it can be compared after the layers themselves
    // have changed.
    std::map<std::string, std::vector<int32_t>> Selection() {
        std::map<std::string, std::vector<int32_t>> parts;
        for (const Layer& layer : editor().layersDictionary)
            parts[layer.GetTitle()] = layer.GetCurrentParts();
        return parts;
    }
};

// What the user sees frame by frame, and when: 0.1 s for each empty layer
// before the base layer, 0.5 s for each picture, a share of 0.9 per layer,
// then the hand-over at 0.85, the restore at 0.9 and 0.91 at the end.
TEST_F(ExportTest, ProgressAndPausesOnTheVirtualClock) {
    StartExportEditor();
    WatchedShare watched;
    watched.bar = &scene->progressBar->transform();
    engine::Platform::Get().share = &watched;
    std::vector<float> atRestore;
    // The probe sits on the template that image elements are made from, so each element created
    // during the restore reports the bar's scale.
    auto* probe = scene->spriteTemplate->gameObject()->AddComponent<CreationProbe>();
    probe->seen = &atRestore;
    probe->bar = &scene->progressBar->transform();

    // One millisecond per frame makes the clock fine enough for the 0.005 s tolerance below.
    host->frameDt = 0.001f;
    const size_t baseline = engine.runningTaskCount();
    const double t0 = engine.time().time;
    engine::Debug::ClearLines();
    editor().ExportAvatar();
    // The export has already run to its first pause inside the call above, so the first entry is
    // what the user sees at time 0.
    std::vector<std::pair<double, float>> shown{{0, bar()}};
    EXPECT_TRUE(exporterShown());
    for (int i = 0; i < 10000 && engine.runningTaskCount() > baseline; ++i) {
        Step();
        EXPECT_TRUE(exporterShown());
        // Only a change between frames is noted. Values set and replaced within one frame, such as
        // 0.85 at the hand-over, do not show up here, which is why the share and the probe record
        // them.
        if (bar() != shown.back().second) shown.emplace_back(engine.time().time - t0, bar());
    }
    ASSERT_EQ(engine.runningTaskCount(), baseline);

    // Seven leaf layers: shadow and glow are passed over, the background
    // merged, hat passed over in the same step, two hair pictures, eyes, glasses.
    const float d = 0.9f / 7;
    // Two empty layers take 0.1 s each. The background ends at 0.7 s and hat follows without a
    // pause, so the bar jumps from 2 to 4 shares. Two hair pictures take 1 s up to 1.7, and eyes
    // and glasses take 0.5 s each. After the last one, the bar passes through 0.9, 0.85 and 0.9
    // again to 0.91 in a single frame.
    const std::pair<double, float> expected[] = {{0, 0},       {0.1, d},     {0.2, 2 * d}, {0.7, 4 * d},
                                                 {1.7, 5 * d}, {2.2, 6 * d}, {2.7, 0.91f}};
    // The lengths must match before the loop, which reads both lists by the same index.
    ASSERT_EQ(shown.size(), std::size(expected));
    for (size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        EXPECT_NEAR(shown[k].first, expected[k].first, 0.005);
        EXPECT_NEAR(shown[k].second, expected[k].second, 1e-5);
    }
    EXPECT_EQ(watched.atGallerySave, std::vector<float>{0.85f});
    ASSERT_FALSE(atRestore.empty()) << "the glasses are created again by the restore";
    for (float x : atRestore) EXPECT_FLOAT_EQ(x, 0.9f);
    // The log names each merged picture with its distance from the top, the last number of its
    // line in the size table.
    EXPECT_TRUE(engine::Debug::Contains("hair_0 0"));
    EXPECT_TRUE(engine::Debug::Contains("hair_2 200"));
    EXPECT_TRUE(engine::Debug::Contains("glasses_1 40"));
}

TEST_F(ExportTest, GalleryCompletionShowsTheAlertOrSaysItFailed) {
    struct Case {
        const char* name;
        bool galleryOk;
        size_t alerts;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"saved: the alert, and the panel stays until OK", true, 1, {}},
        {"not saved: a toast, no alert, the panel goes", false, 0, {"Couldn't save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartExportEditor();
        // Half a second per frame is as long as the pause after one picture, so the export ends
        // within a few frames.
        host->frameDt = 0.5f;
        share.gallerySucceeds = c.galleryOk;
        const size_t baseline = engine.runningTaskCount();
        editor().ExportAvatar();
        RunToEnd(baseline);
        ASSERT_EQ(share.gallery.size(), 1u);
        EXPECT_TRUE(exporterShown());
        EXPECT_TRUE(share.alerts.empty()) << "the alert waits for the gallery's answer";

        // Delivers the gallery's answer. Up to this call the export task has ended, but the panel
        // is still up and the user has been told nothing.
        share.FinishGallerySave();
        ASSERT_EQ(share.alerts.size(), c.alerts);
        EXPECT_EQ(share.toasts, c.toasts);
        if (c.alerts) {
            EXPECT_EQ(share.alerts[0].title, "Avatar saved");
            EXPECT_EQ(share.alerts[0].message, "In the gallery now");
            EXPECT_EQ(share.alerts[0].button, "OK");
            EXPECT_TRUE(exporterShown());
            share.PressAlertButton();
        }
        // Reached by both cases: after a success the alert's button closes the panel, after a
        // failure the answer itself does.
        EXPECT_FALSE(exporterShown());
        EXPECT_FLOAT_EQ(bar(), 1);
    }
}

TEST_F(ExportTest, NothingToExportEndsAtOnce) {
    // Both layers may be empty and neither has a part selected, so there is no picture to use as a
    // base.
    assets.Text("xml/avatar.xml",
                "<parts><l file='hat' z='0' nullable='true'/><l file='cap' z='1' nullable='true'/></parts>");
    assets.SquareParts("hat", 1);
    assets.SquareParts("cap", 1);
    Start();
    const engine::TaskHandle task = editor().StartCoroutine(
        TransparencyCapture::Screenshot(&editor(), nullptr, nullptr, editor().loadedParts, false,
                                        [this](float x) { editor().UpdateProgress(x); }));
    // No frame has run since the start, so the task must have reached its end inside
    // StartCoroutine, without a single pause.
    EXPECT_TRUE(task.isDone());
    EXPECT_FALSE(exporterShown());
    EXPECT_EQ(share.toasts, std::vector<std::string>{"Couldn't save"});
    EXPECT_TRUE(share.gallery.empty());
    EXPECT_TRUE(share.alerts.empty());
}

// An 8 x 8 base picture does not make an 8 x 8 export: it is merged, flush
// with the top right corner, onto a transparent 1024 x 1024 canvas.
TEST_F(ExportTest, SmallBasePictureGivesAFullSizeExport) {
    assets.Text("xml/avatar.xml", "<parts><l file='background' z='0'/><l file='eyes' z='1'/></parts>");
    assets.SquareParts("background", 1, 8, kRed);
    assets.SquareParts("eyes", 1, 4, kBlue);
    assets.Text("images/sizes.txt", "eyes_0 4 10 3\n");
    Start();
    host->frameDt = 0.5f;
    const size_t baseline = engine.runningTaskCount();
    editor().ExportAvatar();
    RunToEnd(baseline);
    ASSERT_EQ(share.gallery.size(), 1u);
    const engine::Texture2D& picture = *share.gallery[0];
    ASSERT_EQ(picture.width(), kSide);
    ASSERT_EQ(picture.height(), kSide);

    // Starts fully transparent. Any pixel the export touches outside the two painted squares shows
    // up as a difference.
    Bytes want(size_t{kSide} * kSide * 4, 0);
    // Writes straight into the byte layout, top row first, so the expectation does not depend on
    // the merge code it is compared with.
    auto paint = [&](int column, int rowFromTop, Color c) {
        uint8_t* p = want.data() + (static_cast<size_t>(rowFromTop) * kSide + column) * 4;
        p[0] = Color::ToByte(c.r), p[1] = Color::ToByte(c.g), p[2] = Color::ToByte(c.b),
        p[3] = Color::ToByte(c.a);
    };
    // With side 8 and offsets 0, the base picture covers columns 1016 to 1023 and the top rows 0
    // to 7.
    for (int row = 0; row < 8; ++row)
        for (int col = 1016; col < 1024; ++col) paint(col, row, kRed);
    // The size table gives the eyes side 4, 10 from the right and 3 from the top: columns 1024 - 4
    // - 10 = 1010 to 1013, rows 3 to 6. They do not overlap the base picture.
    for (int row = 3; row < 7; ++row)
        for (int col = 1010; col < 1014; ++col) paint(col, row, kBlue);
    EXPECT_EQ(FirstDifference(Bytes(picture.data(), picture.data() + picture.byteSize()), want, kSide), "");
}

// The shared picture is the exported one, in shared-avatar.png; the sheet
// carries the localised text with the store page address.
TEST_F(ExportTest, ShareWritesThePictureAndOpensTheSheet) {
    StartExportEditor();
    host->frameDt = 0.5f;
    TransparencyCapture::storeHost = "store.example.org";
    engine.application().identifier = "org.example.avatars";
    size_t baseline = engine.runningTaskCount();
    editor().ExportAvatar();
    RunToEnd(baseline);
    ASSERT_EQ(share.gallery.size(), 1u);
    // The export has to be finished completely, answer and alert included, so that the panel is
    // down and the alert count is settled before the share begins.
    share.FinishGallerySave();
    share.PressAlertButton();

    // The baseline is taken again because RunToEnd compares with the number of tasks running just
    // before the call under test.
    baseline = engine.runningTaskCount();
    editor().ShareAvatar();
    RunToEnd(baseline);
    const fs::path file = DataFile(TransparencyCapture::kSharedPicture);
    EXPECT_EQ(share.shares, 1);
    EXPECT_EQ(share.shareText,
              "Look at my avatar! https://store.example.org/store/apps/details?id=org.example.avatars");
    EXPECT_EQ(fs::path(share.shareFile), file);
    EXPECT_EQ(TransparencyCapture::lastGirlPath, file.string());
    EXPECT_FALSE(exporterShown());
    EXPECT_EQ(share.alerts.size(), 1u) << "only the export asked for the alert";
    EXPECT_EQ(share.gallery.size(), 1u) << "a share does not go to the gallery";

    const std::string png = filestest::ReadText(file);
    engine::DecodedImage decoded =
        engine::ImageCodec::DecodeImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    ASSERT_TRUE(decoded) << decoded.error;
    const engine::Texture2D& exported = *share.gallery[0];
    ASSERT_EQ(decoded.texture->width(), kSide);
    ASSERT_EQ(decoded.texture->height(), kSide);
    // The shared file comes from a second run over the same avatar. Equal bytes therefore show
    // that both runs give the same picture and that writing and decoding the PNG loses nothing.
    EXPECT_EQ(
        FirstDifference(Bytes(decoded.texture->data(), decoded.texture->data() + decoded.texture->byteSize()),
                        Bytes(exported.data(), exported.data() + exported.byteSize()), kSide),
        "");
}

// Whatever happens to the avatar during the pauses, the export ends with the
// avatar it started from, read back from the automatic save.
TEST_F(ExportTest, ExportAndShareRestoreTheAvatarTheyStartedFrom) {
    // Pointers to the two editor methods let one loop body test both, as they go through the same
    // pauses and the same restore.
    const std::pair<const char*, void (Layers::*)()> runs[] = {{"export", &Layers::ExportAvatar},
                                                               {"share", &Layers::ShareAvatar}};
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        Restart();
        StartExportEditor();
        // The key "hair_2" colours a single part, so the restore has to bring back a part's own
        // colour and not only the layer's selection.
        editor().changeColor("hair_2", kRed);
        host->frameDt = 0.1f;
        const auto before = Selection();
        const std::string document = AvatarFile::BuildDocument(editor());
        const size_t baseline = engine.runningTaskCount();
        (editor().*run)();
        // Eight frames of 0.1 s make 0.8 s. The empty layers and the background end at 0.7 s, and
        // the hair is busy until 1.7 s.
        Step(8);  // into the merge of the hair
        // If the task had already ended, the edits below would come after the restore and the test
        // would prove nothing.
        ASSERT_GT(engine.runningTaskCount(), baseline);
        EXPECT_EQ(filestest::ReadText(DataFile("autoSave.avatar")), document);
        L("glasses").SetPart(1);  // takes them off
        L("hair").SetPart(3);
        L("eyes").SetPart(1);
        editor().changeColor("hair_2", kBlue);
        RunToEnd(baseline);

        EXPECT_EQ(Selection(), before);
        EXPECT_EQ(L("hair").GetColor("hair_2"), kRed);
        // Checks the image element too, since the layer could remember the colour without showing
        // it.
        EXPECT_EQ(L("hair").GetImageForPart(2)->color, kRed);
    }
}

// ------------------------------------------------------------------ the packaged avatar

// The packaged avatar exported through the editor and composited again here
// in the plainest way: every part picture decoded, tinted and blended in
// float by the rule onto a float canvas, rounded once at the end.
TEST_F(ExportTest, PackagedAvatarMatchesAPlainCompositor) {
    if (!StartOnPackagedData()) GTEST_SKIP() << "no packaged data in " << AVATAR_DEFAULT_ASSETS_DIR;
    const fs::path packaged = packagedAssets;
    host->frameDt = 0.5f;

    const Color hair(0.55f, 0.27f, 0.07f, 1);
    const Color accessory(0.2f, 0.6f, 0.9f, 0.8f);
    // Part numbers by layer title. The accessories are given as 2 before 0 because the selection
    // keeps its order, and pictures are merged in that order.
    const std::map<std::string, std::vector<int32_t>> selection = {
        {"background", {3}}, {"head", {1}},    {"hair", {3}},  {"eyes", {2}},    {"eyebrows", {1}},
        {"mouth", {2}},      {"clothes", {4}}, {"beard", {1}}, {"glasses", {1}}, {"accessories", {2, 0}}};
    std::string document = "{\"parts\" : [";
    for (const auto& [title, parts] : selection) {
        // A comma goes before each entry except the first, which directly follows the opening
        // bracket.
        if (document.back() != '[') document += ", ";
        document += "{\"title\" : \"" + title + "\", \"parts\" : [" + AvatarFile::PrintArray(parts) + "]}";
    }
    document += "], \"colors\" : [{\"tag\" : \"hair\", \"color\" : " + AvatarFile::ColorToArray(hair) +
                "}, {\"tag\" : \"accessories_2\", \"color\" : " + AvatarFile::ColorToArray(accessory) + "}]}";
    ASSERT_TRUE(AvatarFile::ApplyDocument(editor(), document, "packaged", true));
    // Stops early if a part was not accepted. Otherwise the two pictures would differ for a reason
    // that the pixel counts do not reveal.
    for (const auto& [title, parts] : selection) ASSERT_EQ(L(title).GetCurrentParts(), parts) << title;
    // Layers the document leaves out keep what a clear leaves them.
    const auto shown = Selection();

    const size_t baseline = engine.runningTaskCount();
    editor().ExportAvatar();
    RunToEnd(baseline);
    ASSERT_EQ(share.gallery.size(), 1u);
    const engine::Texture2D& exported = *share.gallery[0];
    ASSERT_EQ(exported.width(), kSide);

    // The leaf layers by depth, children standing for their parents.
    struct Leaf {
        // `title` builds the picture's file name, while `parent` is the layer whose selection
        // applies. For a layer without children the two are the same.
        std::string title, tag, parent;
        int z;
    };
    std::vector<Leaf> leaves;
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file((packaged / "xml" / "avatar.xml").c_str()));
    for (pugi::xml_node top : xml.child("parts").children()) {
        if (!top.first_child())
            leaves.push_back({top.attribute("file").value(), top.attribute("tag").value(),
                              top.attribute("file").value(), top.attribute("z").as_int()});
        // A child has pictures, a tag and a depth of its own but no selection, so it takes over
        // the part numbers of the layer around it.
        for (pugi::xml_node child : top.children())
            leaves.push_back({child.attribute("file").value(), child.attribute("tag").value(),
                              top.attribute("file").value(), child.attribute("z").as_int()});
    }
    // A stable sort keeps layers of equal depth in catalogue order. The order matters because
    // blending is not commutative.
    std::stable_sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) { return a.z < b.z; });
    std::map<std::string, std::pair<int, int>> offsets;
    std::ifstream sizes(packaged / "images" / "sizes.txt");
    for (std::string name; sizes >> name;) {
        int side, x, y;
        // The side has to be read to get past it, but the decoded picture's own width is used
        // instead.
        sizes >> side >> x >> y;
        offsets[name] = {x, y};
    }

    Pixels canvas(size_t{kSide} * kSide, Color::clear());
    int merged = 0;
    for (const Leaf& leaf : leaves) {
        auto chosen = shown.find(leaf.parent);
        if (chosen == shown.end()) continue;
        for (int32_t part : chosen->second) {
            const std::string name = leaf.title + "_" + std::to_string(part);
            const std::string png = filestest::ReadText(packaged / "images" / (name + ".png"));
            // A selected part need not have a picture for each leaf. A file that is missing reads
            // as empty text and adds nothing.
            if (png.empty()) continue;
            engine::DecodedImage decoded =
                engine::ImageCodec::DecodeImage({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
            ASSERT_TRUE(decoded) << name << ": " << decoded.error;
            const engine::Texture2D& picture = *decoded.texture;
            const int side = picture.width();
            // A leaf tagged "hair" takes the hair colour whatever its title is. The accessory
            // colour belongs to part 2 alone, so part 0 stays untinted.
            const Color tint = leaf.tag == "hair"        ? hair
                               : name == "accessories_2" ? accessory
                                                         : Color::white();
            // A picture without a line in the size table gets a new entry with offsets 0 and 0,
            // flush with the top right corner.
            const auto [finishX, finishY] = offsets[name];
            for (int row = 0; row < side; ++row)  // from the top
                for (int col = 0; col < side; ++col) {
                    const int x = kSide - side - finishX + col;
                    // `row` counts from the top and y from the bottom: with finishY 200, row 0
                    // lands at 1024 - 200 - 1 - 0 = 823.
                    const int y = kSide - finishY - 1 - row;
                    if (x < 0 || x >= kSide || y < 0 || y >= kSide) continue;
                    const uint8_t* b = picture.RowTopDown(row) + col * 4;
                    const Color p = Color::FromBytes(b[0], b[1], b[2], b[3]) * tint;
                    Color& c = canvas[At(x, y)];
                    // An untouched canvas pixel takes the picture's pixel as it is. Blending it
                    // with transparent black would darken soft edges.
                    if (c.a == 0) {
                        c = p;
                        continue;
                    }
                    const float t = std::clamp(p.a, 0.0f, 1.0f);
                    // The weight is the picture's alpha alone, so an alpha above 1 on the canvas
                    // does not disturb the colours. Once a pixel is opaque it stays so: 1 + (t -
                    // 1) * t + t = 1 + t * t, which is at least 1 and becomes 255 at the end.
                    c = Color(c.r + (p.r - c.r) * t, c.g + (p.g - c.g) * t, c.b + (p.b - c.b) * t,
                              c.a + (p.a - c.a) * t + p.a);
                }
            ++merged;
        }
    }
    // Pictures that cannot be found are passed over quietly above. This lower bound keeps a wrong
    // name or folder from leaving a nearly empty comparison.
    EXPECT_GE(merged, 10);

    // The editor rounds its canvas to bytes after every picture, where this
    // one carries the fractions to the end; each later blend shrinks the
    // earlier rounding by its own weight, so the two stay within one step.
    const Bytes want = BytesOf(canvas, kSide, kSide);
    int worst = 0;
    size_t off = 0, opaque = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const int diff = std::abs(int{exported.data()[i]} - int{want[i]});
        worst = std::max(worst, diff);
        off += diff != 0;
        // Each fourth byte is an alpha. If the background covers the canvas, the number of alphas
        // at 255 equals the number of pixels.
        opaque += i % 4 == 3 && want[i] == 255;
    }
    std::printf("[   INFO   ] %d pictures; %zu of %zu channels differ by at most %d\n", merged, off,
                want.size(), worst);
    EXPECT_LE(worst, 1);
    EXPECT_EQ(opaque, size_t{kSide} * kSide) << "the packaged background covers the whole picture";
}

// ------------------------------------------------------------------ the render command

// The render command with its error stream kept apart from its report. A run
// that waits for good (on a FIFO) is ended after two minutes, with status 124.
programtest::ProgramRun RenderProgram(const std::string& args) {
    return programtest::RunProgram("render " + args, "timeout 120 ", /*separateErrors=*/true);
}

TEST(RenderCommandTest, WritesAPictureOrSaysWhyNot) {
    const fs::path assetsDir = AVATAR_DEFAULT_ASSETS_DIR;
    if (!fs::exists(assetsDir / "xml" / "avatar.xml")) GTEST_SKIP() << "no packaged data in " << assetsDir;
    struct Case {
        const char* name;
        const char* document;  // null: no file at all
        bool ok;
        const char* message;  // in the error output
    };
    const Case cases[] = {
        {"a small avatar",
         "{\n\"parts\" : [\n{\"title\" : \"background\", \"parts\" : [2]},\n{\"title\" : \"hair\", \"parts\" "
         ": [1]}\n"
         "],\n\"colors\" : [\n{\"tag\" : \"hair\", \"color\" : [0.5, 0.25, 0, 1]}\n]\n}",
         true, ""},
        {"a missing file", nullptr, false, "cannot read the avatar file"},
        {"text that is not JSON", "this is not an avatar", false, "is not an avatar document"},
        {"JSON that is not an avatar", "{}", false, "is not an avatar document"},
        // Opening a FIFO would wait for a writer for good.
        {"a FIFO", nullptr, false, "not a regular file"},
        {"a FIFO as the background picture",
         "{\"parts\" : [{\"title\" : \"background\", \"parts\" : [-2147483648]}], \"colors\" : []}", false,
         "background picture"},
        // The editor's limit for avatar files, checked before anything is read.
        {"a file over 1 MiB", nullptr, false, "more than the 1048576"},
    };
    filestest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base name matters: the background picture is looked up beside the document as the
        // same name plus "_bg.bg", so the refused cases find bad_bg.bg.
        const fs::path input = dir.path() / (std::string(c.ok ? "good" : "bad") + ".avatar");
        const fs::path output = dir.path() / "out.png";
        // All cases share one folder. A leftover output would make a refused case look as if it
        // had written a picture, and mkfifo fails when the name is already taken.
        fs::remove(input);
        fs::remove(output);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the command starts.
        if (c.document) std::ofstream(input, std::ios::binary) << c.document;
        // Two MiB of spaces after a valid document leave it valid JSON, so its size is the only
        // ground for refusing it.
        if (std::string(c.name) == "a file over 1 MiB")
            std::ofstream(input, std::ios::binary) << cases[0].document << std::string(size_t{2} << 20, ' ');
        const fs::path background = dir.path() / "bad_bg.bg";
        fs::remove(background);
        if (std::string(c.name) == "a FIFO") {
            ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
        }
        if (std::string(c.name) == "a FIFO as the background picture") {
            ASSERT_EQ(::mkfifo(background.c_str(), 0600), 0);
        }

        // Each path is put in single quotes because the arguments go through a command line, where
        // a space would split them.
        const programtest::ProgramRun r = RenderProgram("'" + input.string() + "' -o '" + output.string() +
                                                        "' --assets '" + assetsDir.string() + "'");
        EXPECT_EQ(r.status == 0, c.ok) << r.status << "\n" << r.output << r.err;
        if (!c.ok) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        // regex_match has to cover the whole report, so any additional line in the normal output
        // fails the check too.
        const std::regex line("render: wrote .*out\\.png \\(1024 x 1024\\) in [0-9]+\\.[0-9] ms\n");
        EXPECT_TRUE(std::regex_match(r.output, line)) << r.output;
        const auto header = engine::ImageCodec::ReadHeader(output);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->kind, engine::ImageKind::Png);
        EXPECT_EQ(header->width, 1024u);
        EXPECT_EQ(header->height, 1024u);
    }
}

// A link planted where the output's temporary file used to go is never
// written through: the file it points to stays, and the output is written.
TEST(RenderCommandTest, APlantedLinkIsNotWrittenThrough) {
    const fs::path assetsDir = AVATAR_DEFAULT_ASSETS_DIR;
    if (!fs::exists(assetsDir / "xml" / "avatar.xml")) GTEST_SKIP() << "no packaged data in " << assetsDir;
    filestest::TempDir dir;
    const fs::path victim = dir.path() / "victim.txt";
    std::ofstream(victim) << "victim";
    std::ofstream(dir.path() / "a.avatar")
        << "{\"parts\" : [{\"title\" : \"background\", \"parts\" : [1]}], \"colors\" : []}";
    // The link carries the output's name plus ".tmp". Opening that name for writing would follow
    // the link and overwrite the victim file.
    fs::create_symlink(victim, dir.path() / "out.png.tmp");
    const programtest::ProgramRun r =
        RenderProgram("'" + (dir.path() / "a.avatar").string() + "' -o '" +
                      (dir.path() / "out.png").string() + "' --assets '" + assetsDir.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(filestest::ReadText(victim), "victim");
    // Renaming the link into place would also give a readable out.png, so the output itself must
    // not be a link.
    EXPECT_FALSE(fs::is_symlink(dir.path() / "out.png"));
    const auto header = engine::ImageCodec::ReadHeader(dir.path() / "out.png");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 1024u);
}

// Memory that runs out (here: a background picture within the decoder's
// limits, on a process allowed 100 MB) ends the command with a message and a
// status of its own, not an abort.
TEST(RenderCommandTest, MemoryRunningOutIsAClearFailure) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' own memory does not fit a data limit";
#endif
    const fs::path assetsDir = AVATAR_DEFAULT_ASSETS_DIR;
    if (!fs::exists(assetsDir / "xml" / "avatar.xml")) GTEST_SKIP() << "no packaged data in " << assetsDir;
    // The shell's own lookup tells whether prlimit exists. Without it the command could not be
    // given a memory limit.
    if (std::system("command -v prlimit >/dev/null 2>&1") != 0) GTEST_SKIP() << "prlimit is not installed";
    filestest::TempDir dir;
    std::ofstream(dir.path() / "big.avatar")
        << "{\"parts\" : [{\"title\" : \"background\", \"parts\" : [-2147483648]}], \"colors\" : []}";
    // 7900 x 7900 pixels of one colour: a small file that decodes to 250 MB.
    engine::Texture2D picture(7900, 7900, engine::TextureFormat::RGB24);
    // A single colour compresses well even at level 1. The decoded picture has 62,410,000 pixels,
    // which at four bytes each is about 250 MB, far above the limit of 100 MB.
    filestest::WriteBytes(dir.path() / "big_bg.bg", engine::ImageCodec::EncodePng(picture, 1));
    // Calls RunProgram directly because its prefix has to be prlimit here, where RenderProgram
    // would put its timeout. The limit applies to the command alone, so this process can hold the
    // big texture itself.
    const programtest::ProgramRun r = programtest::RunProgram(
        "render '" + (dir.path() / "big.avatar").string() + "' -o '" + (dir.path() / "out.png").string() +
            "' --assets '" + assetsDir.string() + "'",
        "prlimit --data=100000000 ", /*separateErrors=*/true);
    // Checked before the exact status, because -1 means that a signal ended the command, which is
    // how an abort would show.
    ASSERT_NE(r.status, -1) << "the command ended by a signal: " << r.err;
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("render: out of memory"), std::string::npos) << r.err;
    // A failed run must not leave a partial picture under the output's name.
    EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
}

}  // namespace
