// Save slots end to end through the real program: save two avatars into
// slots, change the avatar, load each back and export it, quit by the back
// key, come back and load again; and the save and load window laid out on
// every screen size with ten and with a hundred slots.
#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <vector>

#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/Settings.h"
#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"
#include "support/ScreenBox.h"

namespace {

using namespace programtest;
using nlohmann::json;
using screenbox::Box;
using screenbox::BoxOf;
using testsupport::Find;
using testsupport::ReadPng;
using testsupport::Shown;

std::string WithDir(std::string text, const fs::path& dir) {
    return std::regex_replace(text, std::regex("DIR"), dir.string());
}

// What the avatar shows: every image of every layer container, with its colour.
struct Piece {
    std::string layer, sprite;
    std::array<double, 4> color;
};

std::vector<Piece> AvatarOf(const json& dump) {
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

// The same parts in the same colours. Avatar files keep colours to seven
// significant digits, so a colour that went through a file is equal to the
// one on the screen to a few parts in ten million, not bit for bit.
::testing::AssertionResult SameAvatar(const std::vector<Piece>& a, const std::vector<Piece>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " pieces against " << b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].layer != b[i].layer || a[i].sprite != b[i].sprite)
            return ::testing::AssertionFailure()
                   << a[i].layer << " " << a[i].sprite << " against " << b[i].layer << " " << b[i].sprite;
        for (size_t k = 0; k < 4; ++k)
            if (std::abs(a[i].color[k] - b[i].color[k]) > 1e-6)
                return ::testing::AssertionFailure() << a[i].sprite << " colour " << k << ": "
                                                     << a[i].color[k] << " against " << b[i].color[k];
    }
    return ::testing::AssertionSuccess();
}

bool SamePixels(const engine::Texture2D& a, const engine::Texture2D& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + a.byteSize(), b.data());
}

// The gallery's pictures, oldest first.
std::vector<fs::path> Gallery(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b);
    });
    return files;
}

const char* const kSaveAndLoad = R"(wait 0.5
dump DIR/first.json
tap-object menuButton
await saveButton
tap-object saveButton
await slot1
tap-object slot1
await-gone saveLoadWindow
wait 0.2
tap-object randomButton
wait 0.3
dump DIR/second.json
tap-object menuButton
await saveButton
tap-object saveButton
await slot2
tap-object slot2
wait 0.2
tap-object randomButton
wait 0.3
dump DIR/third.json
tap-object menuButton
await loadButton
tap-object loadButton
await slot1
wait 0.2
dump DIR/window.json
tap-object slot1
await-gone saveLoadWindow
wait 0.2
dump DIR/loaded1.json
tap-object exportButton
await DialogButton
tap-object DialogButton
await-gone exporter 5
# the first export of a fresh install asks for a rating
await RatingPanel 2
tap-object cancelButton
await-gone RatingPanel 2
tap-object menuButton
await loadButton
tap-object loadButton
await slot2
tap-object slot2
wait 0.2
dump DIR/loaded2.json
tap-object exportButton
await DialogButton
tap-object DialogButton
await-gone exporter 5
tap-object randomButton
wait 0.3
dump DIR/fourth.json
tap-object menuButton
await menuPanel
key back
await-gone menuPanel
key back
wait 0.5
dump DIR/not-reached.json
)";

const char* const kComeBack = R"(wait 0.5
dump DIR/restarted.json
tap-object menuButton
await loadButton
tap-object loadButton
await slot1
wait 0.2
dump DIR/window2.json
key back
await-gone saveLoadWindow
tap-object loadButton
await slot1
tap-object slot1
await-gone saveLoadWindow
wait 0.2
dump DIR/reloaded1.json
quit
)";

TEST(SaveSlotsFlow, SaveTwoSlotsLoadEachBackAndAgainAfterARestart) {
    const fs::path dir = TempDir("slots-flow");
    const fs::path data = dir / "data", gallery = dir / "gallery";
    fs::create_directories(gallery);
    WriteFile(dir / "flow.txt", WithDir(kSaveAndLoad, dir));
    const std::string common = "--headless --screen 540x960 --language English --data-dir '" + data.string() +
                               "' --gallery-dir '" + gallery.string() + "' ";
    ProgramRun run = RunProgram(common + "--seed 5 --script '" + (dir / "flow.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(dir / "not-reached.json")) << "the back key with nothing open quits";

    const std::vector<Piece> first = AvatarOf(ReadJson(dir / "first.json"));
    const std::vector<Piece> second = AvatarOf(ReadJson(dir / "second.json"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(SameAvatar(first, second));
    ASSERT_FALSE(SameAvatar(AvatarOf(ReadJson(dir / "third.json")), second));

    // The load window: the two saved slots with their previews, the rest empty and locked.
    const json window = ReadJson(dir / "window.json");
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "slot" + std::to_string(n);
        const json* slot = Find(window, name);
        ASSERT_TRUE(Shown(slot)) << name;
        const bool saved = n <= 2;
        EXPECT_EQ((*slot)["button"]["interactable"].get<bool>(), saved) << name;
        EXPECT_EQ((*slot)["image"]["sprite"], saved ? json(name) : json()) << name;
        EXPECT_EQ((*slot)["children"][0]["text"], saved ? "" : "Empty") << name;
    }

    // Each slot loads back the avatar saved into it, and exports as its file renders.
    EXPECT_TRUE(SameAvatar(AvatarOf(ReadJson(dir / "loaded1.json")), first));
    EXPECT_TRUE(SameAvatar(AvatarOf(ReadJson(dir / "loaded2.json")), second));
    const std::vector<fs::path> exported = Gallery(gallery);
    ASSERT_EQ(exported.size(), 2u);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("slot" + std::to_string(n));
        const fs::path reference = dir / ("slot" + std::to_string(n) + ".png");
        ProgramRun render =
            RunProgram("render '" + (data / ("slot" + std::to_string(n) + ".avatar")).string() + "' -o '" +
                       reference.string() + "'");
        ASSERT_EQ(render.status, 0) << render.output;
        engine::TexturePtr picture = ReadPng(exported[static_cast<size_t>(n - 1)]),
                           expected = ReadPng(reference);
        ASSERT_TRUE(picture && expected);
        EXPECT_TRUE(SamePixels(*picture, *expected));
    }

    // Quitting by the back key wrote the automatic save: the next start shows
    // the avatar of that moment (changed since the last export saved it), and
    // the slots are still there.
    WriteFile(dir / "comeback.txt", WithDir(kComeBack, dir));
    ProgramRun again = RunProgram(common + "--script '" + (dir / "comeback.txt").string() + "'");
    ASSERT_EQ(again.status, 0) << again.output;
    const std::vector<Piece> fourth = AvatarOf(ReadJson(dir / "fourth.json"));
    ASSERT_FALSE(SameAvatar(fourth, second));
    EXPECT_TRUE(SameAvatar(AvatarOf(ReadJson(dir / "restarted.json")), fourth));
    const json window2 = ReadJson(dir / "window2.json");
    for (const char* name : {"slot1", "slot2"}) EXPECT_EQ((*Find(window2, name))["image"]["sprite"], name);
    EXPECT_TRUE(SameAvatar(AvatarOf(ReadJson(dir / "reloaded1.json")), first));
}

// The window on every screen size the app supports, in both orientations,
// with ten slots and with a hundred: the card stays on the screen, the slots
// in the card's width and apart from each other, and a hundred slots scroll
// down to the last one.
TEST(SaveSlotsFlow, TheWindowFitsEveryScreenAndScrollsAHundredSlots) {
    const std::array<std::array<int, 2>, 5> screens = {
        {{1080, 1920}, {1920, 1080}, {2048, 1536}, {1536, 2048}, {480, 480}}};
    for (int count : {10, 100}) {
        SCOPED_TRACE(std::to_string(count) + " slots");
        const fs::path dir = TempDir("slots-layout-" + std::to_string(count));
        {
            fs::create_directories(dir / "data");
            engine::Settings settings(engine::Settings::PathIn(dir / "data"));
            if (count != 10) settings.SetInt("SlotsCount", count);
            ASSERT_TRUE(settings.Save());
        }
        std::string script =
            "wait 0.3\ntap-object menuButton\nawait loadButton\ntap-object loadButton\nawait slot1\n";
        for (const auto& [w, h] : screens) {
            const std::string tag = std::to_string(w) + "x" + std::to_string(h);
            script += "resize " + std::to_string(w) + " " + std::to_string(h) + "\nwait 0.1\ndump DIR/" +
                      tag + ".json\n";
        }
        // Down to the last slot, on the smallest screen.
        for (int i = 0; i < 16; ++i) script += "drag 240 400 240 80 0.1\n";
        script += "wait 1.5\ndump DIR/scrolled.json\nquit\n";
        WriteFile(dir / "layout.txt", WithDir(script, dir));
        ProgramRun run =
            RunProgram("--headless --screen 1080x1920 --language English --data-dir '" +
                       (dir / "data").string() + "' --script '" + (dir / "layout.txt").string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;

        for (const auto& [w, h] : screens) {
            const std::string tag = std::to_string(w) + "x" + std::to_string(h);
            SCOPED_TRACE(tag);
            const json dump = ReadJson(dir / (tag + ".json"));
            const Box screen{0, 0, static_cast<double>(w), static_cast<double>(h)};
            const Box card = BoxOf(*Find(dump, "saveLoadCard"));
            const Box viewport = BoxOf(*Find(dump, "slotsViewport"));
            EXPECT_TRUE(card.Inside(screen));
            EXPECT_TRUE(BoxOf(*Find(dump, "closeSlots")).Inside(card));
            EXPECT_TRUE(viewport.Inside(card));
            std::vector<Box> slots;
            for (int n = 1; n <= count; ++n) slots.push_back(BoxOf(*Find(dump, "slot" + std::to_string(n))));
            EXPECT_TRUE(slots.front().Inside(viewport)) << "the first slot is in view";
            // Big enough to hit with a finger: at least a seventh of the short side.
            EXPECT_GE(slots.front().w, std::min(w, h) / 7.0);
            for (size_t i = 0; i < slots.size(); ++i) {
                EXPECT_GE(slots[i].x, viewport.x - 0.5) << i + 1;
                EXPECT_LE(slots[i].x + slots[i].w, viewport.x + viewport.w + 0.5) << i + 1;
                if (i > 0) {
                    const Box& a = slots[i - 1];
                    const Box& b = slots[i];
                    const bool apart =
                        b.x >= a.x + a.w || a.x >= b.x + b.w || b.y >= a.y + a.h + 0.5 || a.y >= b.y + b.h;
                    EXPECT_TRUE(apart) << "slots " << i << " and " << i + 1 << " overlap";
                }
            }
            // Ten slots need no scrolling where the screen has the room.
            if (count == 10 && std::min(w, h) >= 1080) {
                EXPECT_TRUE(slots.back().Inside(viewport));
            }
        }
        const json scrolled = ReadJson(dir / "scrolled.json");
        const Box viewport = BoxOf(*Find(scrolled, "slotsViewport"));
        EXPECT_TRUE(BoxOf(*Find(scrolled, "slot" + std::to_string(count))).Inside(viewport));
    }
}

}  // namespace
