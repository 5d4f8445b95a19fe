// Runs the real program as a user would, headless and (when Xvfb is there) in
// a window, through the script driver.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int status;
    std::string output;
};

ProgramRun RunProgram(const std::string& args, const std::string& prefix = "") {
    std::string cmd = prefix + "'" + std::string(AVATAR_BINARY) + "' " + args + " 2>&1";
    ProgramRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("avatar-program-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The same objects with the same rectangles, to a pixel. Colours and
// animation phases may differ, since a window's clock is real.
void ExpectSameLayout(const nlohmann::json& a, const nlohmann::json& b, const std::string& path) {
    ASSERT_EQ(a.value("name", ""), b.value("name", "")) << path;
    if (a.contains("rect")) {
        for (const char* k : {"x", "y", "w", "h"})
            EXPECT_NEAR(a["rect"][k].get<double>(), b["rect"][k].get<double>(), 1.0) << path << " " << k;
    }
    const auto& ac = a.contains("children") ? a["children"] : a["roots"];
    const auto& bc = b.contains("children") ? b["children"] : b["roots"];
    ASSERT_EQ(ac.size(), bc.size()) << path;
    for (size_t i = 0; i < ac.size(); ++i) ExpectSameLayout(ac[i], bc[i], path + "/" + ac[i].value("name", ""));
}

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

TEST(Program, HeadlessScriptTakesShotsAndDumps) {
    fs::path dir = TempDir("headless");
    WriteFile(dir / "script.txt", "wait 0.2\nshot " + (dir / "shot.png").string() + "\ndump " +
                                      (dir / "scene.json").string() + "\nquit\n");
    ProgramRun r = RunProgram("--headless --screen 540x960 --data-dir '" + (dir / "data").string() + "' --script '" +
                       (dir / "script.txt").string() + "'");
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
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fs::path dir = TempDir("window");
    auto script = [&](const std::string& tag) {
        return "wait 0.3\nresize 540 960\nwait 0.3\ndump " + (dir / (tag + ".json")).string() + "\nshot " +
               (dir / (tag + ".png")).string() + "\nquit\n";
    };
    WriteFile(dir / "window.txt", script("window"));
    WriteFile(dir / "headless.txt", script("headless"));
    ProgramRun w = RunProgram("--screen 540x960 --data-dir '" + (dir / "wdata").string() + "' --script '" +
                           (dir / "window.txt").string() + "'",
                       "xvfb-run -a -s '-screen 0 1280x1024x24' ");
    ASSERT_EQ(w.status, 0) << w.output;
    ProgramRun h = RunProgram("--headless --screen 540x960 --data-dir '" + (dir / "hdata").string() + "' --script '" +
                       (dir / "headless.txt").string() + "'");
    ASSERT_EQ(h.status, 0) << h.output;
    nlohmann::json a = ReadJson(dir / "window.json"), b = ReadJson(dir / "headless.json");
    EXPECT_EQ(a["screen"], b["screen"]);
    ExpectSameLayout(a, b, "");
    EXPECT_TRUE(fs::exists(dir / "window.png"));
}

}  // namespace
