// The program as the desktop starts it.
#include <string>
#include <vector>

#include "support/ProgramHarness.h"

namespace {

using namespace programtest;

std::vector<std::string> ToastTexts(const nlohmann::json& node) {
    std::vector<std::string> out;
    if (node.value("name", "") == "ToastText" && node.contains("text")) out.push_back(node["text"]);
    for (const nlohmann::json& child : node.contains("children") ? node["children"] : node["roots"])
        for (std::string& text : ToastTexts(child)) out.push_back(std::move(text));
    return out;
}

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
    EXPECT_EQ(ToastTexts(ReadJson(dir / "scene.json")),
              std::vector<std::string>{"This file is not an avatar and can't be opened."});
    EXPECT_EQ(ReadJson(data / "autoSave.avatar")["parts"], ReadJson(dir / "alice.avatar")["parts"]);
}

}  // namespace
