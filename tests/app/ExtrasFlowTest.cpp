// The editor's undo and redo, avatar files, avatar codes and export sheet, as a
// user reaches them in the real program: buttons, shortcuts, the menu, the file
// chooser (answered by the script), the clipboard and a dropped file.
#include <sys/stat.h>

#include <regex>

#include "platform/engine/Texture.h"
#include "platform/services/ImageCodec.h"
#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::Find;
using testsupport::Shown;

// Template for the main run: DIR stands for the test's temporary directory, and each pick line
// answers the file chooser opened by the tap before it. Call the random avatars A, B and C. The
// script saves A, makes B, undoes to A, redoes to B, copies B's code, makes C and pastes B over
// it. Two undos then step back over the paste to C and over C to B. Dropping second.avatar near
// the end makes B the avatar on screen at quit, which the check of the automatic save relies on.
const char* const kSession = R"(wait 0.5
dump DIR/start.json
tap-object randomButton
wait 0.2
tap-object menuButton
tap-object saveAvatarButton
pick DIR/first.avatar
wait 0.2
tap-object randomButton
wait 0.2
key ctrl+z
wait 0.2
dump DIR/undone.json
tap-object menuButton
tap-object saveAvatarButton
pick DIR/undone.avatar
key ctrl+shift+z
wait 0.2
tap-object menuButton
tap-object saveAvatarButton
pick DIR/second.avatar
tap-object menuButton
tap-object copyCodeButton
tap-object randomButton
wait 0.2
key ctrl+v
wait 0.2
tap-object menuButton
tap-object saveAvatarButton
pick DIR/pasted.avatar
tap-object undoButton
tap-object undoButton
wait 0.2
tap-object menuButton
tap-object saveAvatarButton
pick DIR/undone-twice.avatar
tap-object menuButton
tap-object openAvatarButton
pick DIR/first.avatar
wait 0.2
tap-object menuButton
tap-object saveAvatarButton
pick DIR/opened.avatar
tap-object randomButton
drop DIR/second.avatar
wait 0.2
tap-object menuButton
tap-object exportOptionsButton
await exportSheet
tap-object size256
tap-object roundToggle
tap-object exportSheetButton
await DialogButton
tap-object DialogButton
await-gone exporter 5
quit
)";

// Pasting on a phone, where the menu is the way to paste: the entry shows
// only while the clipboard holds a code, and every paste says how it went.
const char* const kPaste = R"(wait 0.5
tap-object menuButton
wait 0.2
dump DIR/menu-empty.json
tap-object menuButton
clipboard "not a code at all"
key ctrl+v
wait 0.2
dump DIR/no-code.json
wait 4
tap-object menuButton
tap-object copyCodeButton
wait 0.2
dump DIR/copied.json
wait 4
tap-object randomButton
wait 0.2
tap-object menuButton
wait 0.2
dump DIR/menu-code.json
shot DIR/menu-code.png
tap-object pasteCodeButton
wait 0.2
dump DIR/pasted.json
shot DIR/pasted.png
quit
)";

bool HasText(const json& node, const std::string& text) {
    if (node.value("text", "") == text && node.value("activeInHierarchy", false)) return true;
    for (const json& c : testsupport::DumpChildren(node))
        if (HasText(c, text)) return true;
    return false;
}

float IconAlpha(const json& scene, const std::string& icon) {
    const json* node = Find(scene, icon);
    // Index 3 of the colour array is alpha. A missing icon gives -1, a value outside the range of
    // a real alpha.
    return node ? (*node)["image"]["color"][3].get<float>() : -1;
}

TEST(ExtrasFlow, UndoRedoFilesCodesAndTheExportSheet) {
    fs::path dir = TempDir("extras");
    const fs::path gallery = dir / "gallery";
    fs::create_directories(gallery);
    WriteFile(dir / "script.txt", std::regex_replace(kSession, std::regex("DIR"), dir.string()));
    ProgramRun r = RunProgram("--headless --screen 540x960 --seed 11 --language English --data-dir '" +
                              (dir / "data").string() + "' --gallery-dir '" + gallery.string() +
                              "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;

    // Nothing to undo at first: both buttons dimmed.
    const json start = ReadJson(dir / "start.json");
    EXPECT_LT(IconAlpha(start, "undoButtonIcon"), 1);
    EXPECT_LT(IconAlpha(start, "redoButtonIcon"), 1);
    const json undone = ReadJson(dir / "undone.json");
    EXPECT_EQ(IconAlpha(undone, "undoButtonIcon"), 1);
    EXPECT_EQ(IconAlpha(undone, "redoButtonIcon"), 1);

    const std::string first = ReadBytes(dir / "first.avatar");
    const std::string second = ReadBytes(dir / "second.avatar");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadBytes(dir / "undone.avatar"), first) << "Ctrl+Z gives back the first random avatar";
    // The copied code pastes the second one back, colours to 1/65535.
    const json pasted = json::parse(ReadBytes(dir / "pasted.avatar")), original = json::parse(second);
    EXPECT_EQ(pasted["parts"], original["parts"]);
    ASSERT_EQ(pasted["colors"].size(), original["colors"].size());
    for (size_t i = 0; i < pasted["colors"].size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(pasted["colors"][i]["color"][c].get<double>(),
                        original["colors"][i]["color"][c].get<double>(), 1.0 / 65535);
    EXPECT_EQ(ReadBytes(dir / "undone-twice.avatar"), second)
        << "undo steps back over the paste and the random";
    EXPECT_EQ(ReadBytes(dir / "opened.avatar"), first) << "opened through the file chooser";
    // The dropped file is what the editor saved when it closed.
    EXPECT_EQ(ReadBytes(dir / "data" / "autoSave.avatar"), second);

    // The export sheet's picture: 256 pixels, round.
    std::vector<fs::path> pictures;
    for (const auto& e : fs::directory_iterator(gallery)) pictures.push_back(e.path());
    ASSERT_EQ(pictures.size(), 1u);
    auto bytes = ReadBytes(pictures[0]);
    engine::DecodedImage picture =
        engine::ImageCodec::DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(picture.texture);
    EXPECT_EQ(picture.texture->width(), 256);
    EXPECT_EQ(picture.texture->RowTopDown(0)[3], 0) << "transparent outside the circle";
    EXPECT_EQ(picture.texture->RowTopDown(128)[128 * 4 + 3], 255);
}

TEST(ExtrasFlow, OnAPhoneTheMenuPastesACodeAndEveryPasteSaysHowItWent) {
    fs::path dir = TempDir("paste");
    WriteFile(dir / "paste.txt", std::regex_replace(kPaste, std::regex("DIR"), dir.string()));
    ProgramRun r = RunProgram(
        "--headless --platform android --ad-fill interstitial=no --screen 540x960 --seed 3 --language "
        "English "
        "--data-dir '" +
        (dir / "data").string() + "' --script '" + (dir / "paste.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(Shown(ReadJson(dir / "menu-empty.json"), "pasteCodeButton")) << "nothing to paste yet";
    EXPECT_TRUE(HasText(ReadJson(dir / "no-code.json"), "There is no avatar code on the clipboard."));
    EXPECT_TRUE(HasText(ReadJson(dir / "copied.json"),
                        "Avatar code copied. To load it again, open the menu and tap Paste code."));
    EXPECT_TRUE(Shown(ReadJson(dir / "menu-code.json"), "pasteCodeButton"));
    const json pasted = ReadJson(dir / "pasted.json");
    EXPECT_TRUE(HasText(pasted, "Avatar loaded"));
    EXPECT_TRUE(HasText(pasted, "Undo")) << "a paste acts at once, so its toast offers the way back";
    EXPECT_FALSE(Shown(pasted, "menuPanel"));
}

// A desktop without a file chooser (no zenity on the path): the menu's open
// entry says so, and its save entry says where the file went instead.
TEST(ExtrasFlow, WithoutAFileChooserTheMenuEntriesSaySo) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = TempDir("nochooser");
    const fs::path gallery = dir / "gallery";
    fs::create_directories(gallery);
    WriteFile(dir / "script.txt", std::regex_replace(R"(wait 0.5
tap-object menuButton
tap-object openAvatarButton
await ToastText 2
dump DIR/open.json
wait 4
tap-object menuButton
tap-object saveAvatarButton
await ToastText 2
dump DIR/save.json
shot DIR/save.png
quit
)",
                                                     std::regex("DIR"), dir.string()));
    ProgramRun r = RunProgram("--screen 540x960 --language English --data-dir '" + (dir / "data").string() +
                                  "' --gallery-dir '" + gallery.string() + "' --script '" +
                                  (dir / "script.txt").string() + "'",
                              std::string(kXvfb) + "env PATH=/nonexistent ");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(HasText(ReadJson(dir / "open.json"),
                        "There is no file chooser here. Drop an avatar file on this window to open it."));
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(gallery)) saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(
        HasText(ReadJson(dir / "save.json"),
                "There is no file chooser here, so the avatar file was saved to " + saved[0].string()));
}

TEST(ExtrasFlow, RenderBatchesFilesAndSeedsIntoAFolder) {
    fs::path dir = TempDir("batch");
    ASSERT_EQ(RunProgram("random --seed alice -o '" + (dir / "alice.avatar").string() + "'").status, 0);
    WriteFile(dir / "seeds.txt", "bob\r\n\nuser/42\n" + std::string(300, 'x') + "\n");
    WriteFile(dir / "broken.avatar", "not json");
    const fs::path out = dir / "out";
    ProgramRun batch =
        RunProgram("render '" + (dir / "alice.avatar").string() + "' '" + (dir / "broken.avatar").string() +
                   "' --seeds '" + (dir / "seeds.txt").string() + "' -o '" + out.string() + "' --jobs 2");
    EXPECT_EQ(batch.status, 2) << "an unreadable input is reported\n" << batch.output;
    EXPECT_NE(batch.output.find("broken.avatar is not an avatar document"), std::string::npos)
        << batch.output;
    EXPECT_NE(batch.output.find("wrote 4 of 5 pictures"), std::string::npos) << batch.output;
    // Each picture is the one the single render writes, byte for byte.
    ASSERT_EQ(RunProgram("render '" + (dir / "alice.avatar").string() + "' -o '" +
                         (dir / "alice.png").string() + "'")
                  .status,
              0);
    ASSERT_EQ(RunProgram("render --seed bob -o '" + (dir / "bob.png").string() + "'").status, 0);
    EXPECT_EQ(ReadBytes(out / "alice.png"), ReadBytes(dir / "alice.png"));
    EXPECT_EQ(ReadBytes(out / "bob.png"), ReadBytes(dir / "bob.png"));
    // A seed that is no plain file name is named by its safe letters and its
    // hash, and a long one by its first letters and its hash.
    size_t named = 0, shortened = 0;
    for (const auto& e : fs::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("user_42-", 0) == 0) ++named;
        if (name.rfind(std::string(120, 'x') + "-", 0) == 0 && name.size() == 120 + 1 + 8 + 4) ++shortened;
    }
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(shortened, 1u);
    EXPECT_FALSE(fs::exists(out / "broken.png"));
}

// A seed list is read no further than 16 MiB and a million seeds, and only
// from a file: a larger list, a FIFO or a device is refused at once with a
// message, before any picture is made.
TEST(ExtrasFlow, RenderRefusesSeedListsBeyondItsLimits) {
    fs::path dir = TempDir("seed-limits");
    {
        std::ofstream many(dir / "many.txt");
        for (int i = 0; i <= 1000000; ++i) many << "s\n";
    }
    WriteFile(dir / "long.txt", "");
    fs::resize_file(dir / "long.txt", (uintmax_t{16} << 20) + 1);
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"many.txt", "more than 1000000 seeds"},
        {"long.txt", "more than the 16777216"},
        {"pipe.txt", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const fs::path list = dir / c.list;
        const fs::path out = dir / "out";
        ProgramRun r =
            RunProgram("render --seeds '" + list.string() + "' -o '" + out.string() + "'", "timeout 120 ");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out)) << "no picture before the list is read";
    }
}

}  // namespace
