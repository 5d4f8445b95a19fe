// The program as the desktop starts it.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using testsupport::ToastTexts;

// A file manager's "Open" passes the file as the only argument: the editor
// shows that avatar instead of the automatic save, and a file that is not an
// avatar is refused with the usual message while the saved one stays.
TEST(DesktopProgram, OpensTheAvatarFileNamedOnTheCommandLine) {
    const fs::path dir = TempDir("open-named");
    const fs::path data = dir / "data";
    ASSERT_EQ(RunProgram("random --seed alice -o '" + (dir / "alice.avatar").string() + "'").status, 0);
    ASSERT_EQ(RunProgram("random --seed bob -o '" + (dir / "bob.avatar").string() + "'").status, 0);
    WriteFile(dir / "quit.txt", "wait 0.3\ndump " + (dir / "scene.json").string() + "\nquit\n");
    auto run = [&](const fs::path& file) {
        return RunProgram("--headless --screen 540x960 --language English --data-dir '" + data.string() +
                          "' --script '" + (dir / "quit.txt").string() + "' '" + file.string() + "'");
    };

    for (const char* name : {"bob.avatar", "alice.avatar"}) {
        const ProgramRun r = run(dir / name);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(ReadJson(data / "autoSave.avatar")["parts"], ReadJson(dir / name)["parts"]) << name;
    }

    WriteFile(dir / "notes.avatar", "shopping list");
    const ProgramRun bad = run(dir / "notes.avatar");
    ASSERT_EQ(bad.status, 0) << bad.output;
    EXPECT_EQ(ToastTexts(ReadJson(dir / "scene.json"), false),
              std::vector<std::string>{"This file is not an avatar and can't be opened."});
    EXPECT_EQ(ReadJson(data / "autoSave.avatar")["parts"], ReadJson(dir / "alice.avatar")["parts"]);
}

// In a window the desktop matches the window to the app's entry by its class,
// shows the app's icon and its name in the user's language, and the log goes
// to the state folder while the terminal shows only warnings and errors.
TEST(DesktopProgram, AWindowCarriesTheAppIdentityAndLogsToTheStateFolder) {
    if (!HaveXvfb() || std::system("command -v xprop xwininfo >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xprop is not installed";
    const fs::path dir = TempDir("window-identity");
    WriteFile(dir / "wait.txt", "wait 4\nquit\n");
    // The window's properties are read while it is open, from inside the same display.
    WriteFile(dir / "look.sh",
              "'" + std::string(AVATAR_BINARY) + "' --screen 540x960 --language Russian --data-dir '" +
                  (dir / "data").string() + "' --script '" + (dir / "wait.txt").string() +
                  "' --ping-address 127.0.0.1 2>'" + (dir / "terminal.txt").string() + "' &\n" +
                  "for i in $(seq 100); do\n"
                  "  w=$(xwininfo -root -tree | awk '/org.example.AvatarMaker/ {print $1; exit}')\n"
                  "  [ -n \"$w\" ] && xprop -id \"$w\" _NET_WM_ICON | grep -q Icon && break\n"
                  "  sleep 0.1\n"
                  "done\n"
                  "xprop -id \"$w\" WM_CLASS _NET_WM_NAME _NET_WM_ICON | head -3\n"
                  "wait\n");
    const ProgramRun r = RunShell("LC_ALL=C.UTF-8 XDG_STATE_HOME='" + (dir / "state").string() + "' " +
                                  std::string(kXvfb) + "sh '" + (dir / "look.sh").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("WM_CLASS(STRING) = \"" + std::string(AVATAR_APP_ID) + "\""), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("_NET_WM_NAME(UTF8_STRING) = \"Конструктор аватаров\""), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Icon (128 x 128)"), std::string::npos) << r.output;

    std::ifstream logFile(dir / "state" / "avatar-maker" / "avatar-maker.log");
    const std::string log(std::istreambuf_iterator<char>(logFile), {});
    std::ifstream terminalFile(dir / "terminal.txt");
    const std::string terminal(std::istreambuf_iterator<char>(terminalFile), {});
    EXPECT_NE(log.find("Avatar Saved"), std::string::npos) << log;
    EXPECT_EQ(terminal.find("Avatar Saved"), std::string::npos) << terminal;
}

}  // namespace
