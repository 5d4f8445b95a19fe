// "Copy picture" in the real program: headless, its own clipboard takes the
// exported PNG (a dump shows its type and size); in a window under Xvfb the
// desktop's clipboard gives the very bytes back to xclip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ProgramHarness.h"

namespace {

namespace fs = std::filesystem;
using programtest::HaveXvfb;
using programtest::kXvfb;
using programtest::ProgramRun;
using programtest::ReadBytes;
using programtest::ReadJson;
using programtest::RunProgram;
using programtest::RunShell;
using programtest::TempDir;
using programtest::WriteFile;

// The picture an export of the data folder's avatar gives.
std::string Exported(const fs::path& dir, const fs::path& data) {
    const ProgramRun r = RunProgram("render --current --data-dir '" + data.string() + "' -o '" +
                                    (dir / "exported.png").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    return ReadBytes(dir / "exported.png");
}

TEST(CopyPicture, HeadlessTheProgramsClipboardHoldsTheExportedPng) {
    const fs::path dir = TempDir("copy-headless");
    WriteFile(dir / "script.txt",
              "wait 0.5\ntap-object menuButton\ntap-object copyPictureButton\nwait 0.3\n"
              "dump " +
                  (dir / "picture.json").string() +
                  "\ntap-object menuButton\ntap-object copyCodeButton\nwait 0.3\n"
                  "dump " +
                  (dir / "code.json").string() + "\nquit\n");
    const ProgramRun run = RunProgram("--headless --seed 3 --data-dir '" + (dir / "data").string() +
                                      "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json picture = ReadJson(dir / "picture.json");
    EXPECT_NE(picture.dump().find("Picture copied. Paste it into any app."), std::string::npos);
    EXPECT_EQ(picture["clipboard"]["type"], "image/png");
    EXPECT_EQ(picture["clipboard"]["bytes"].get<size_t>(), Exported(dir, dir / "data").size());
    // A text copied afterwards takes the clipboard over.
    EXPECT_EQ(ReadJson(dir / "code.json")["clipboard"]["type"], "text/plain;charset=utf-8");
}

TEST(CopyPicture, InAWindowXclipReadsTheAvatarBack) {
    if (!HaveXvfb() || std::system("command -v xclip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xclip is not installed";
    const fs::path dir = TempDir("copy-window");
    WriteFile(dir / "script.txt",
              "wait 0.5\ntap-object menuButton\ntap-object copyPictureButton\nwait 1\nquit\n");
    // The picture is read from the clipboard after the program has ended, on the same display.
    WriteFile(dir / "copy.sh", "'" + std::string(AVATAR_BINARY) + "' --screen 540x960 --seed 3 --data-dir '" +
                                   (dir / "data").string() + "' --script '" + (dir / "script.txt").string() +
                                   "' --ping-address 127.0.0.1 || exit 1\n"
                                   "xclip -selection clipboard -target TARGETS -out\n"
                                   "xclip -selection clipboard -target image/png -out > '" +
                                   (dir / "pasted.png").string() + "'\n");
    const ProgramRun r =
        RunShell("LC_ALL=C.UTF-8 XDG_STATE_HOME='" + (dir / "state").string() + "' env -u WAYLAND_DISPLAY " +
                 std::string(kXvfb) + "sh '" + (dir / "copy.sh").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("image/png"), std::string::npos) << "the targets offered: " << r.output;
    const std::string pasted = ReadBytes(dir / "pasted.png");
    ASSERT_GT(pasted.size(), 1000u);
    EXPECT_TRUE(pasted == Exported(dir, dir / "data")) << "the bytes of the exported picture";
}

}  // namespace
