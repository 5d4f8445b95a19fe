// The layered export read back by an independent reader (Python's zipfile and
// Pillow, see tests/data/layers/check_layers.py): from the render command and
// from the export sheet of the real program, each against the flat export of
// the same avatar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ProgramHarness.h"

namespace {

namespace fs = std::filesystem;
using programtest::ProgramRun;
using programtest::ReadJson;
using programtest::RunProgram;
using programtest::TempDir;
using programtest::WriteFile;

const char* const kPython = "/usr/bin/python3";

bool HaveReader() {
    return std::system((std::string(kPython) + " -c 'import PIL, numpy' >/dev/null 2>&1").c_str()) == 0;
}

// The checker's verdict on a layered export against the flat picture.
ProgramRun Check(const fs::path& folder, const fs::path& flat) {
    return programtest::RunShell(std::string(kPython) + " '" + AVATAR_TEST_DATA_DIR +
                                 "/layers/check_layers.py' '" + folder.string() + "' '" + flat.string() +
                                 "'");
}

// An avatar that shows several parts of one layer, each in its own colour.
const char* const kSeveralParts = R"({
"parts" : [
{"title" : "background", "parts" : [4]},
{"title" : "head", "parts" : [2]},
{"title" : "hair", "parts" : [11]},
{"title" : "eyes", "parts" : [3]},
{"title" : "mouth", "parts" : [5]},
{"title" : "glasses", "parts" : [2]},
{"title" : "accessories", "parts" : [1, 4, 7]}
],
"colors" : [
{"tag" : "skin", "color" : [0.8, 0.6, 0.5, 1]},
{"tag" : "accessories_4", "color" : [0.2, 0.4, 0.9, 1]},
{"tag" : "accessories_7", "color" : [0.9, 0.3, 0.1, 0.5]}
]
})";

TEST(LayeredExport, TheRenderCommandsLayersRecomposeToTheFlatPicture) {
    if (!HaveReader()) GTEST_SKIP() << "no Python with Pillow and numpy";
    const fs::path dir = TempDir("layers-render");
    WriteFile(dir / "several.avatar", kSeveralParts);
    struct Case {
        std::string name;
        std::string avatar;  // the render command's avatar and choices
    };
    const std::vector<Case> cases = {
        {"seed", "--seed layered"},
        {"parts", "'" + (dir / "several.avatar").string() + "' --transparent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        const ProgramRun layered =
            RunProgram("render " + c.avatar + " --layers -o '" + folder.string() + "'");
        ASSERT_EQ(layered.status, 0) << layered.output;
        const ProgramRun flat =
            RunProgram("render " + c.avatar + " -o '" + (dir / (c.name + ".png")).string() + "'");
        ASSERT_EQ(flat.status, 0) << flat.output;
        const ProgramRun check = Check(folder, dir / (c.name + ".png"));
        EXPECT_EQ(check.status, 0) << check.output;
    }

    // Each part of a multiselect layer is a layer of its own, with its own colour.
    const nlohmann::json manifest = ReadJson(dir / "parts" / "manifest.json");
    std::vector<std::string> accessories;
    for (const auto& entry : manifest["layers"]) {
        EXPECT_NE(entry["layer"], "background") << "a transparent export leaves the background out";
        if (entry["layer"] == "accessories") accessories.push_back(entry["file"]);
    }
    ASSERT_EQ(accessories.size(), 3u) << manifest.dump(1);
    EXPECT_NE(accessories[1].find("accessories-4.png"), std::string::npos) << accessories[1];
}

TEST(LayeredExport, TheExportSheetWritesAFolderOfLayersToTheGallery) {
    if (!HaveReader()) GTEST_SKIP() << "no Python with Pillow and numpy";
    const fs::path dir = TempDir("layers-sheet");
    WriteFile(dir / "script.txt",
              "wait 0.5\n"
              "tap-object menuButton\n"
              "tap-object exportOptionsButton\n"
              "await exportSheet\n"
              "tap-object layersToggle\n"
              "tap-object exportSheetButton\n"
              "await-gone exporter 20\n"
              "wait 0.2\n"
              "dump " +
                  (dir / "scene.json").string() +
                  "\n"
                  "quit\n");
    const ProgramRun run =
        RunProgram("--headless --seed 5 --data-dir '" + (dir / "data").string() + "' --gallery-dir '" +
                   (dir / "gallery").string() + "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(dir / "gallery"))
        if (entry.is_directory()) folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u) << "one folder of layers in the gallery";
    EXPECT_NE(folders[0].filename().string().find("-layers"), std::string::npos) << folders[0];
    EXPECT_NE(ReadJson(dir / "scene.json").dump().find(folders[0].string()), std::string::npos)
        << "the toast names the folder";

    // The avatar on screen, flat, from the data folder it left.
    const ProgramRun flat = RunProgram("render --current --data-dir '" + (dir / "data").string() + "' -o '" +
                                       (dir / "flat.png").string() + "'");
    ASSERT_EQ(flat.status, 0) << flat.output;
    const ProgramRun check = Check(folders[0], dir / "flat.png");
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
