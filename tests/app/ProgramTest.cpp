// Runs the real program as a user would, headless and (when Xvfb is there) in
// a window, through the script driver.
#include "ProgramHarness.h"

namespace {

using namespace programtest;

TEST(Program, HeadlessScriptTakesShotsAndDumps) {
    fs::path dir = TempDir("headless");
    WriteFile(dir / "script.txt", "wait 0.2\nshot " + (dir / "shot.png").string() + "\ndump " +
                                      (dir / "scene.json").string() + "\nquit\n");
    ProgramRun r = RunProgram("--headless --screen 540x960 --data-dir '" + (dir / "data").string() +
                              "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_GT(fs::file_size(dir / "shot.png"), 1000u);
    nlohmann::json scene = ReadJson(dir / "scene.json");
    EXPECT_EQ(scene["screen"]["width"], 540);
    EXPECT_FALSE(scene["roots"].empty());
    EXPECT_TRUE(fs::exists(dir / "data" / "settings.json")) << "settings are saved when the program quits";
}

TEST(Program, BadCommandLineAndBadScriptFailWithAMessage) {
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
    ProgramRun r = RunProgram("--headless --data-dir '" + (dir / "data").string() + "'");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Program, WindowUnderXvfbLaysOutLikeHeadless) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = TempDir("window");
    auto script = [&](const std::string& tag) {
        return "wait 0.3\nresize 540 960\nwait 0.3\ndump " + (dir / (tag + ".json")).string() + "\nshot " +
               (dir / (tag + ".png")).string() + "\nquit\n";
    };
    WriteFile(dir / "window.txt", script("window"));
    WriteFile(dir / "headless.txt", script("headless"));
    ProgramRun w = RunProgram("--screen 540x960 --data-dir '" + (dir / "wdata").string() + "' --script '" +
                                  (dir / "window.txt").string() + "'",
                              kXvfb);
    ASSERT_EQ(w.status, 0) << w.output;
    ProgramRun h = RunProgram("--headless --screen 540x960 --data-dir '" + (dir / "hdata").string() +
                              "' --script '" + (dir / "headless.txt").string() + "'");
    ASSERT_EQ(h.status, 0) << h.output;
    nlohmann::json a = ReadJson(dir / "window.json"), b = ReadJson(dir / "headless.json");
    EXPECT_EQ(a["screen"], b["screen"]);
    ExpectSameLayout(a, b, "");
    EXPECT_TRUE(fs::exists(dir / "window.png"));
}

}  // namespace
