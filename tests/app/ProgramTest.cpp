// Runs the real program as a user would, headless and (when Xvfb is there) in
// a window, through the script driver.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using testsupport::ToastTexts;

// One script goes through the whole round: a picture, a dump of the scene and an orderly quit. The
// settings file is looked for only after the run, since quitting is what saves it.
TEST(Program, HeadlessScriptTakesShotsAndDumps) {
    fs::path dir = TempDir("headless");
    WriteFile(dir / "script.txt", "wait 0.2\nshot " + (dir / "shot.png").string() + "\ndump " +
                                      (dir / "scene.json").string() + "\nquit\n");
    ProgramRun r = RunProgram("--headless --screen 540x960 --data-dir '" + (dir / "data").string() +
                              "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    // file_size throws when the picture is missing, so this fails both for no file and for one of
    // 1000 bytes or fewer.
    EXPECT_GT(fs::file_size(dir / "shot.png"), 1000u);
    nlohmann::json scene = ReadJson(dir / "scene.json");
    EXPECT_EQ(scene["screen"]["width"], 540);
    EXPECT_FALSE(scene["roots"].empty());
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.json")) << "settings are saved when the program quits";
}

TEST(Program, BadCommandLineAndBadScriptFailWithAMessage) {
    // A size is given as width x height, as in 540x960; a single number is refused with status 2,
    // and the message has to name the option at fault.
    ProgramRun bad = RunProgram("--screen 12");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--screen"), std::string::npos) << bad.output;

    fs::path dir = TempDir("badscript");
    WriteFile(dir / "script.txt", "wait 0.1\ntapp 1 2\n");
    ProgramRun r = RunProgram("--headless --data-dir '" + (dir / "data").string() + "' --script '" +
                              (dir / "script.txt").string() + "'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST(Program, HeadlessWithoutScriptRunsOneSecondAndQuits) {
    fs::path dir = TempDir("plain");
    // No script means that nothing tells the program to quit, so a status of 0 shows that it ends
    // by itself.
    ProgramRun r = RunProgram("--headless --data-dir '" + (dir / "data").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Program, WindowUnderXvfbLaysOutLikeHeadless) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = TempDir("window");
    // Both runs get the same steps, and the tag changes only the names of the files they write.
    // The resize comes before the dump, so that both layouts are taken after the same change of
    // size.
    auto script = [&](const std::string& tag) {
        return "wait 0.3\nresize 540 960\nwait 0.3\ndump " + (dir / (tag + ".json")).string() + "\nshot " +
               (dir / (tag + ".png")).string() + "\nquit\n";
    };
    WriteFile(dir / "window.txt", script("window"));
    WriteFile(dir / "headless.txt", script("headless"));
    // Each run has a data folder of its own: the program saves when it quits, and with a shared
    // folder the second run would start from what the first one left.
    ProgramRun w = RunProgram("--screen 540x960 --data-dir '" + (dir / "wdata").string() + "' --script '" +
                                  (dir / "window.txt").string() + "'",
                              kXvfb);
    ASSERT_EQ(w.status, 0) << w.output;
    ProgramRun h = RunProgram("--headless --screen 540x960 --data-dir '" + (dir / "hdata").string() +
                              "' --script '" + (dir / "headless.txt").string() + "'");
    ASSERT_EQ(h.status, 0) << h.output;
    nlohmann::json a = ReadJson(dir / "window.json"), b = ReadJson(dir / "headless.json");
    // The screens are compared first, because a difference in size would by itself move the
    // objects that the layout comparison looks at.
    EXPECT_EQ(a["screen"], b["screen"]);
    ExpectSameLayout(a, b, "");
    EXPECT_TRUE(fs::exists(dir / "window.png"));
}

// A start after damage and a crash: damaged settings and a damaged automatic
// save are kept aside and the user is told about each; a temporary file that
// the crash left is deleted, and the files the program writes at the end are
// whole again.
TEST(Program, AStartTellsOfDamagedDataAndClearsWhatACrashLeft) {
    fs::path dir = TempDir("damaged");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    WriteFile(data / "settings.json", "garbage");
    WriteFile(data / "autoSave.avatar", "not an avatar");
    const fs::path leftover = data / ".autoSave.avatar.tmp-0a1b2c3d";
    WriteFile(leftover, "half a save");
    // The leftover is dated an hour back, like a file from an earlier run. The test therefore says
    // nothing about a temporary file that was written just now.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(leftover, old);
    // The two messages are expected one after the other, not together. The first dump comes after
    // 0.3 seconds and the second 3.6 later, about 3.9 into the script, when the settings message
    // must have gone and the avatar's must be showing.
    WriteFile(dir / "script.txt", "wait 0.3\ndump " + (dir / "first.json").string() + "\nwait 3.6\ndump " +
                                      (dir / "second.json").string() + "\nquit\n");
    ProgramRun r = RunProgram("--headless --language English --screen 540x960 --data-dir '" + data.string() +
                              "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    // The whole list is compared, so a second toast in the same dump would fail as well as a wrong
    // text. This also fixes the order: settings first, then the avatar.
    EXPECT_EQ(ToastTexts(ReadJson(dir / "first.json"), false),
              std::vector<std::string>{"Your settings were damaged and have been reset."});
    EXPECT_EQ(ToastTexts(ReadJson(dir / "second.json"), false),
              std::vector<std::string>{"A saved avatar was damaged and could not be loaded."});

    std::ifstream damagedSettings(data / "settings.json.damaged"),
        damagedAvatar(data / "autoSave.avatar.damaged");
    // The copies kept aside must hold the damaged bytes unchanged, so that nothing the user had is
    // lost by the reset.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damagedSettings), {}), "garbage");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(damagedAvatar), {}), "not an avatar");
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(ReadJson(data / "settings.json").is_object());
    EXPECT_TRUE(ReadJson(data / "autoSave.avatar").is_object());
}

// A data folder that cannot be written is told at the start: otherwise edits
// made and left without an export's failed save would be lost without a word.
TEST(Program, AReadOnlyDataFolderIsToldAtStart) {
    fs::path dir = TempDir("read-only");
    const fs::path data = dir / "data";
    fs::create_directories(data);
    WriteFile(dir / "script.txt", "wait 0.3\ndump " + (dir / "start.json").string() + "\nquit\n");
    // The superuser writes through permissions: the run then goes as an ordinary user.
    std::string prefix;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "setpriv is not installed";
        // The prefix goes in front of the program's command, so only the program gives up its
        // rights; the test itself stays the superuser.
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        // The folder was made by the superuser, and the ordinary user still has to write
        // start.json into it. Only the data folder inside is closed to writing.
        fs::permissions(dir, fs::perms::all);
    }
    // Read and execute without write, for everyone: the folder can be entered and listed, but no
    // file can be created in it.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    ProgramRun r = RunProgram("--headless --language English --screen 540x960 --data-dir '" + data.string() +
                                  "' --script '" + (dir / "script.txt").string() + "'",
                              prefix);
    // Write permission is given back before the checks, so the folder can be emptied again
    // whatever they find.
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_NE(r.output.find("cannot be written"), std::string::npos) << r.output;
    EXPECT_EQ(ToastTexts(ReadJson(dir / "start.json"), false),
              std::vector<std::string>{
                  "The app's data folder can't be written. Nothing you change will be saved."});
}

TEST(Program, WithoutADisplayTheWindowStopsAtOnceNamingTheWaysToRun) {
    fs::path dir = TempDir("nodisplay");
    // No display of any kind, and no say in SDL's choice of driver; a timeout
    // stands for a program that keeps running unseen.
    ProgramRun r = RunProgram("--data-dir '" + (dir / "data").string() + "'",
                              "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 ");
    // The timeout command ends with 124 when its 20 seconds run out, so a status of 1 means that
    // the program stopped by itself.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("XDG_RUNTIME_DIR"), std::string::npos) << r.output;
}

TEST(Program, RenderDrawsTheCurrentAvatarOrARandomOne) {
    fs::path dir = TempDir("current");
    // The data folder does not exist yet, so there is no saved avatar to draw and the command must
    // say that it made a random one.
    ProgramRun fresh = RunProgram("render --current -o '" + (dir / "fresh.png").string() + "' --data-dir '" +
                                  (dir / "data").string() + "' --seed 5");
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_NE(fresh.output.find("random"), std::string::npos) << fresh.output;
    EXPECT_GT(fs::file_size(dir / "fresh.png"), 1000u);
    // This has to be checked before the session below, which writes an automatic save into the
    // same folder.
    EXPECT_FALSE(fs::exists(dir / "data" / "autoSave.avatar")) << "the user's data is left alone";

    // After a session the automatic save is what the command draws.
    WriteFile(dir / "quit.txt", "wait 0.2\nquit\n");
    // The session needs no seed: whichever avatar it saves, both renders that follow read that
    // same save.
    ProgramRun session = RunProgram("--headless --screen 540x960 --data-dir '" + (dir / "data").string() +
                                    "' --script '" + (dir / "quit.txt").string() + "'");
    ASSERT_EQ(session.status, 0) << session.output;
    ProgramRun current = RunProgram("render --current -o '" + (dir / "current.png").string() +
                                    "' --data-dir '" + (dir / "data").string() + "'");
    ASSERT_EQ(current.status, 0) << current.output;
    EXPECT_NE(current.output.find("current avatar"), std::string::npos) << current.output;
    // The same save is drawn once more, this time named as a file, to have a picture to compare
    // with.
    ProgramRun file = RunProgram("render '" + (dir / "data" / "autoSave.avatar").string() + "' -o '" +
                                 (dir / "file.png").string() + "'");
    ASSERT_EQ(file.status, 0) << file.output;
    std::ifstream a(dir / "current.png", std::ios::binary), b(dir / "file.png", std::ios::binary);
    const std::string pa((std::istreambuf_iterator<char>(a)), {}),
        pb((std::istreambuf_iterator<char>(b)), {});
    // The pictures are compared byte for byte. Two files that could not be read would be equal as
    // empty strings, so the comparison counts only because both renders have ended with 0 by now.
    EXPECT_EQ(pa, pb) << "the same picture as rendering the saved file";

    // With export choices too, from the saved avatar and from a folder without one.
    for (const std::string& data : {(dir / "data").string(), (dir / "empty").string()}) {
        // The second folder, "empty", is never created, so that round takes the random way. Both
        // rounds write the same small.png, and the size is read from the command's output, not
        // from the picture.
        ProgramRun small = RunProgram("render --current --size 64 --transparent -o '" +
                                      (dir / "small.png").string() + "' --data-dir '" + data + "'");
        ASSERT_EQ(small.status, 0) << small.output;
        EXPECT_NE(small.output.find("(64 x 64)"), std::string::npos) << small.output;
    }
}

}  // namespace
