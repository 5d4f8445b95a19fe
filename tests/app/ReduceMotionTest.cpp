// "Reduce motion" in the real program: the About screen stands still with it
// (and moves without it), the choice made in the menu is kept for the next
// start, and the export's spinner turns either way.
#include <filesystem>
#include <string>
#include <vector>

#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;

// The sprite the first object of that name shows in a dump.
std::string SpriteOf(const nlohmann::json& object, const std::string& name) {
    if (object.value("name", "") == name && object.contains("image") && object["image"]["sprite"].is_string())
        return object["image"]["sprite"].get<std::string>();
    for (const nlohmann::json& child : testsupport::DumpChildren(object))
        if (std::string found = SpriteOf(child, name); !found.empty()) return found;
    return {};
}

struct Session {
    fs::path dir;
    ProgramRun run;
};

// The About screen twice, a second apart; with `menuSwitch` the menu's switch
// is used first (before About), otherwise the data folder's choice stands.
Session AboutTwice(const std::string& name, const std::string& options, bool menuSwitch,
                   const fs::path& data) {
    Session s{TempDir("motion-" + name), {}};
    std::string script = "wait 0.5\ntap-object menuButton\nawait menuPanel 3\n";
    if (menuSwitch) script += "tap-object reduceMotionButton\nwait 0.2\n";
    script += "tap-object aboutButton\nawait About 5\nwait 1\nshot " + (s.dir / "a.png").string() +
              "\nwait 1\nshot " + (s.dir / "b.png").string() + "\nquit\n";
    WriteFile(s.dir / "s.txt", script);
    s.run = RunProgram("--headless --seed 5 " + options + " --data-dir '" + data.string() + "' --script '" +
                       (s.dir / "s.txt").string() + "'");
    return s;
}

TEST(ReduceMotion, TheAboutScreenStandsStillAndTheChoiceIsKept) {
    const fs::path data = TempDir("motion-data");
    const Session moving = AboutTwice("moving", "", false, data);
    ASSERT_EQ(moving.run.status, 0) << moving.run.output;
    EXPECT_NE(ReadBytes(moving.dir / "a.png"), ReadBytes(moving.dir / "b.png"))
        << "About does not move at all";

    const Session flag = AboutTwice("flag", "--reduce-motion", false, data);
    ASSERT_EQ(flag.run.status, 0) << flag.run.output;
    EXPECT_EQ(ReadBytes(flag.dir / "a.png"), ReadBytes(flag.dir / "b.png"))
        << "--reduce-motion left it moving";

    // The menu's switch, then a start without the option: still at rest.
    const Session switched = AboutTwice("switched", "", true, data);
    ASSERT_EQ(switched.run.status, 0) << switched.run.output;
    EXPECT_EQ(ReadBytes(switched.dir / "a.png"), ReadBytes(switched.dir / "b.png"));
    const Session kept = AboutTwice("kept", "", false, data);
    ASSERT_EQ(kept.run.status, 0) << kept.run.output;
    EXPECT_EQ(ReadBytes(kept.dir / "a.png"), ReadBytes(kept.dir / "b.png")) << "the choice was not kept";
    for (const Session* s : {&moving, &flag, &switched, &kept}) fs::remove_all(s->dir);
    fs::remove_all(data);
}

TEST(ReduceMotion, TheExportSpinnerStillTurns) {
    const fs::path dir = TempDir("motion-spinner");
    WriteFile(dir / "s.txt", "wait 0.5\ntap-object exportButton\nawait exportSpinner 3\ndump " +
                                 (dir / "a.json").string() + "\nwait 0.2\ndump " + (dir / "b.json").string() +
                                 "\nquit\n");
    const ProgramRun run =
        RunProgram("--headless --reduce-motion --data-dir '" + (dir / "data").string() + "' --gallery-dir '" +
                   (dir / "gallery").string() + "' --script '" + (dir / "s.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string before = SpriteOf(ReadJson(dir / "a.json"), "exportSpinner");
    ASSERT_FALSE(before.empty());
    EXPECT_NE(before, SpriteOf(ReadJson(dir / "b.json"), "exportSpinner"));
    fs::remove_all(dir);
}

}  // namespace
