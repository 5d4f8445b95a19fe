// A user's session with the editor, end to end through the real program:
// edit, meet a locked part, take a picture as the background, randomise,
// export, share, quit, come back, rotate. Once headless and once in a window.
#include <array>
#include <cmath>
#include <optional>
#include <regex>
#include <vector>

#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"
#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::Find;
using testsupport::ReadPng;
using testsupport::Shown;

// Screen pixels of a small portrait phone; the tab bar's middle is at y 648.
const char* const kFlow = R"(wait 0.5
# background part 1 (cell 0 is the gallery picker)
tap-object Icon 2
tap-object "Icon hair"
wait 0.3
tap-object Icon 3
# the palette tabs of hair and skin
tap-object "Icon hair" 1
wait 0.3
tap-object Preset6
tap-object "Icon head" 1
wait 0.3
tap-object Preset3
dump DIR/coloured.json
# the far end of the tab bar: a layer with several parts at once
drag 500 648 50 648 0.3
drag 500 648 50 648 0.3
drag 500 648 50 648 0.3
wait 1
tap-object "Icon accessories"
wait 0.3
tap-object Icon 0
tap-object Icon 1
drag 150 648 450 648 2
wait 1
# glasses on and off again
tap-object "Icon glasses"
wait 0.3
tap-object Icon 1
tap-object Icon 1
# half of the earrings are locked at first start
tap-object "Icon earrings"
wait 0.3
tap-object Icon 5
await UnlockPanel 2
dump DIR/locked.json
tap-object unlockClose
await-gone UnlockPanel 2
drag 50 648 500 648 0.3
drag 50 648 500 648 0.3
drag 50 648 500 648 0.3
wait 1
tap-object "Icon background"
wait 0.3
tap-object Icon 0
wait 0.3
pick DIR/picture.png
wait 0.5
dump DIR/edited.json
tap-object randomButton
wait 0.5
shot DIR/random.png
dump DIR/random.json
tap-object exportButton
await DialogButton
tap-object DialogButton
await-gone exporter 5
# the first export of a fresh install asks for a rating
await RatingPanel 2
tap-object cancelButton
await-gone RatingPanel 2
tap-object shareButton
await-gone exporter
wait 0.5
dump DIR/shared.json
key S
wait 0.2
quit
)";

// This runs on the data directory that the first session left behind. The order matters:
// restarted.json is dumped before the drop so that it can be compared with the first session's
// last dump, and dropped.json before the resize so that the landscape avatar can be compared with
// it.
const char* const kComeBack = R"(wait 0.5
dump DIR/restarted.json
drop DIR/picture.png
wait 0.3
dump DIR/dropped.json
resize 960 540
wait 0.5
dump DIR/landscape.json
resize 540 960
wait 0.5
dump DIR/portrait.json
quit
)";

// Replaces each DIR in a script, so with a directory /tmp/a the line "dump DIR/locked.json"
// becomes "dump /tmp/a/locked.json". The match is case-sensitive and takes no notice of word
// boundaries, so a script must not use those three capitals for anything else.
std::string WithDir(std::string text, const fs::path& dir) {
    return std::regex_replace(text, std::regex("DIR"), dir.string());
}

// Equality is memberwise and exact, colours included. Two avatars are therefore equal only with
// the same pieces in the same order and the same float values.
struct Piece {
    std::string layer, sprite;
    std::array<float, 4> color;
    bool operator==(const Piece&) const = default;
};

// What the avatar shows: every active image of every layer container, in drawing order.
std::vector<Piece> Avatar(const json& dump) {
    std::vector<Piece> pieces;
    const json* layers = Find(dump, "Layers");
    if (!layers) return pieces;
    for (const json& container : (*layers)["children"]) {
        if (!Shown(&container)) continue;
        for (const json& image : container["children"]) {
            if (!Shown(&image) || !image.contains("image") || image["image"]["sprite"].is_null()) continue;
            Piece p{container["name"], image["image"]["sprite"], {}};
            for (size_t k = 0; k < 4; ++k) p.color[k] = image["image"]["color"][k];
            pieces.push_back(p);
        }
    }
    return pieces;
}

// Keeps the drawing order, so index 0 is the piece of that layer drawn first.
std::vector<Piece> Of(const std::vector<Piece>& pieces, const std::string& layer) {
    std::vector<Piece> out;
    for (const Piece& p : pieces)
        if (p.layer == layer) out.push_back(p);
    return out;
}

// Gives four zeros when the object is missing. An object that is found must carry an image, as its
// colour is read without a check.
std::array<float, 4> ColorOf(const json& dump, const std::string& name) {
    std::array<float, 4> c{};
    if (const json* node = Find(dump, name))
        for (size_t k = 0; k < 4; ++k) c[k] = (*node)["image"]["color"][k];
    return c;
}

// Mean difference per channel (0..255) of two pictures shrunk to 64 x 64,
// leaving out the top corners, where the menu button and the unlock button lie
// over the avatar.
double MeanDifference(const engine::Texture2D& a, const engine::Texture2D& b) {
    // Bringing both to one size lets a 1024 pixel export be compared with a 540 pixel piece of the
    // screen, and evens out small differences in edge smoothing.
    auto sa = a.ResizedBilinear(64, 64), sb = b.ResizedBilinear(64, 64);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // On a 540 pixel square this leaves out 16/64 of each side, 135 by 135 pixels.
            if (x < 16 && y < 16) continue;
            // Leaves out the right 28 columns of the top 12 rows, about 236 by 101 pixels of a 540
            // pixel square.
            if (x >= 64 - 28 && y < 12) continue;
            const uint8_t* pa = sa->data() + (y * 64 + x) * 4;
            const uint8_t* pb = sb->data() + (y * 64 + x) * 4;
            // The bytes are promoted to int before the subtraction, so a negative difference does
            // not wrap round. Alpha is not compared.
            for (int k = 0; k < 3; ++k) sum += std::abs(pa[k] - pb[k]);
            n += 3;
        }
    // The corners take 256 and 336 of the 4096 pixels, so n is 3504 * 3 = 10512 and cannot be
    // zero.
    return sum / n;
}

// The screen's top square, where the avatar is in portrait.
engine::TexturePtr TopSquare(const engine::Texture2D& screen) {
    const int side = std::min(screen.width(), screen.height());
    auto square = std::make_shared<engine::Texture2D>(side, side);
    // Copies row by row from row 0, the top, because source and target have different strides
    // whenever the screen is wider than the square. A 540 x 960 screen gives its first 540 rows.
    for (int y = 0; y < side; ++y)
        std::copy_n(screen.data() + static_cast<size_t>(y) * screen.width() * 4, side * 4,
                    square->data() + static_cast<size_t>(y) * side * 4);
    return square;
}

// A picture from the gallery: 800 x 600 of colour bands.
void WritePicture(const fs::path& file) {
    engine::Texture2D picture(800, 600, engine::TextureFormat::RGB24);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            uint8_t* p = picture.data() + (y * 800 + x) * 4;
            // Multiplying before dividing keeps the ramp in integers: x = 0 gives 0, x = 400 gives
            // 127 and x = 799 gives 255.
            p[0] = static_cast<uint8_t>(x * 255 / 799);
            p[1] = static_cast<uint8_t>(y * 255 / 599);
            p[2] = 200;
            p[3] = 255;
        }
    const std::vector<uint8_t> png = engine::ImageCodec::EncodePng(picture);
    // The stream is a temporary that closes at the end of this statement, so the picture is
    // complete on disk before the program starts.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

struct Session {
    fs::path dir, data, gallery;
    ProgramRun run;
};

Session RunFlow(const std::string& tag, bool window) {
    Session s;
    s.dir = TempDir("flow-" + tag);
    s.data = s.dir / "data";
    s.gallery = s.dir / "gallery";
    fs::create_directories(s.gallery);
    WritePicture(s.dir / "picture.png");
    WriteFile(s.dir / "flow.txt", WithDir(kFlow, s.dir));
    // The window plays on the virtual clock, as the headless run does: its
    // pauses and its two paced exports then take no wall-clock time.
    const std::string args = std::string(window ? "--virtual-clock " : "--headless ") +
                             "--screen 540x960 --seed 7 --language English --data-dir '" + s.data.string() +
                             "' --gallery-dir '" + s.gallery.string() + "' --script '" +
                             (s.dir / "flow.txt").string() + "'";
    s.run = RunProgram(args, window ? kXvfb : "");
    return s;
}

// The order of a directory listing is unspecified, so callers either expect exactly one entry or
// look through all of them.
std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    return files;
}

TEST(EditorFlow, EditExportShareAndComeBack) {
    Session s = RunFlow("headless", false);
    ASSERT_EQ(s.run.status, 0) << s.run.output;

    // Parts on several layers, hair and skin from the palette.
    const json coloured = ReadJson(s.dir / "coloured.json");
    const std::vector<Piece> first = Avatar(coloured);
    ASSERT_EQ(Of(first, "background").size(), 1u);
    EXPECT_EQ(Of(first, "background")[0].sprite, "background_1");
    ASSERT_FALSE(Of(first, "hairfront").empty());
    EXPECT_EQ(Of(first, "hairfront")[0].sprite, "hairfront_3");
    for (const char* hair : {"hairback", "hairfront", "eyebrows"})
        for (const Piece& p : Of(first, hair)) EXPECT_EQ(p.color, ColorOf(coloured, "Preset6")) << p.sprite;
    for (const char* skin : {"head", "nose"})
        for (const Piece& p : Of(first, skin)) EXPECT_EQ(p.color, ColorOf(coloured, "Preset3")) << p.sprite;

    // Two accessories at once, glasses taken off again, the unlock panel for a locked earring.
    EXPECT_TRUE(Shown(Find(ReadJson(s.dir / "locked.json"), "UnlockPanel")));
    const std::vector<Piece> edited = Avatar(ReadJson(s.dir / "edited.json"));
    EXPECT_EQ(Of(edited, "accessories").size(), 2u);
    EXPECT_TRUE(Of(edited, "glasses").empty());
    EXPECT_TRUE(Of(edited, "earrings").empty()) << "a locked part is not put on";
    ASSERT_EQ(Of(edited, "background").size(), 1u);
    EXPECT_EQ(Of(edited, "background")[0].sprite.rfind("background_", 0), std::string::npos)
        << "the picked picture is the background, not " << Of(edited, "background")[0].sprite;
    EXPECT_NE(Avatar(ReadJson(s.dir / "random.json")), edited) << "randomising changes the avatar";

    // The exported picture is the avatar of the screen, and the shared one is the same picture.
    const std::vector<fs::path> exported = Files(s.gallery);
    ASSERT_EQ(exported.size(), 1u);
    engine::TexturePtr picture = ReadPng(exported[0]);
    engine::TexturePtr screen = ReadPng(s.dir / "random.png");
    engine::TexturePtr shared = ReadPng(s.data / "shared-avatar.png");
    ASSERT_TRUE(picture && screen && shared);
    EXPECT_EQ(picture->width(), 1024);
    EXPECT_EQ(picture->height(), 1024);
    EXPECT_LT(MeanDifference(*picture, *TopSquare(*screen)), 6.0);
    EXPECT_EQ(std::vector<uint8_t>(picture->data(), picture->data() + picture->byteSize()),
              std::vector<uint8_t>(shared->data(), shared->data() + shared->byteSize()));
    EXPECT_NE(
        s.run.output.find("Share sheet: " + (s.data / "shared-avatar.png").string() + " with the text: "),
        std::string::npos)
        << s.run.output;
    EXPECT_NE(s.run.output.find("/store/apps/details?id="), std::string::npos);
    EXPECT_FALSE(Shown(Find(ReadJson(s.dir / "shared.json"), "exporter")));
    bool captured = false;
    for (const fs::path& file : Files(s.data))
        captured |= file.filename().string().rfind("Screenshot", 0) == 0 && file.extension() == ".png";
    EXPECT_TRUE(captured) << "the key S writes a screen capture";

    // The next start shows the same avatar; a turn to landscape puts it on the right.
    WriteFile(s.dir / "comeback.txt", WithDir(kComeBack, s.dir));
    ProgramRun again = RunProgram("--headless --screen 540x960 --data-dir '" + s.data.string() +
                                  "' --script '" + (s.dir / "comeback.txt").string() + "'");
    ASSERT_EQ(again.status, 0) << again.output;
    const json restarted = ReadJson(s.dir / "restarted.json");
    EXPECT_EQ(Avatar(restarted), Avatar(ReadJson(s.dir / "shared.json")));
    // A picture dropped on the window becomes the background.
    const std::vector<Piece> dropped = Avatar(ReadJson(s.dir / "dropped.json"));
    ASSERT_EQ(Of(dropped, "background").size(), 1u);
    EXPECT_EQ(Of(dropped, "background")[0].sprite.rfind("background_", 0), std::string::npos)
        << Of(dropped, "background")[0].sprite;
    const json landscape = ReadJson(s.dir / "landscape.json");
    const json* avatar = Find(landscape, "Layers");
    const json* browser = Find(landscape, "tabViewController");
    ASSERT_TRUE(avatar && browser);
    EXPECT_NEAR((*avatar)["rect"]["x"].get<double>(), 420, 1);
    EXPECT_NEAR((*avatar)["rect"]["w"].get<double>(), 540, 1);
    EXPECT_LE((*browser)["rect"]["x"].get<double>() + (*browser)["rect"]["w"].get<double>(), 421);
    EXPECT_EQ(Avatar(landscape), dropped);
    ExpectSameLayout(ReadJson(s.dir / "portrait.json"), restarted, "");
}

// The same session in a real window lays the screen out as the headless run does.
TEST(EditorFlow, WindowSessionLaysOutLikeHeadless) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    Session w = RunFlow("window", true);
    ASSERT_EQ(w.run.status, 0) << w.run.output;
    Session h = RunFlow("reference", false);
    ASSERT_EQ(h.run.status, 0) << h.run.output;
    // The desktop share sheet stays open in the window, where the headless run's
    // scripted one answers at once; the editor's own layout is what must agree.
    auto editor = [](json dump) {
        json& roots = dump["roots"];
        // The loop has no step of its own: erase already returns the next element, and advancing
        // after it would skip one.
        for (auto it = roots.begin(); it != roots.end();)
            it = it->value("name", "") == "NativeShareOverlay" ? roots.erase(it) : it + 1;
        return dump;
    };
    for (const char* step : {"coloured.json", "edited.json", "shared.json"})
        ExpectSameLayout(editor(ReadJson(w.dir / step)), editor(ReadJson(h.dir / step)), step);
    EXPECT_EQ(Avatar(ReadJson(w.dir / "edited.json")), Avatar(ReadJson(h.dir / "edited.json")));
    // Must stop the test unless there is exactly one file, because the next line takes the first
    // entry.
    ASSERT_EQ(Files(w.gallery).size(), 1u);
    engine::TexturePtr exported = ReadPng(Files(w.gallery)[0]);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->width(), 1024);
    EXPECT_TRUE(fs::exists(w.data / "shared-avatar.png"));
}

}  // namespace
