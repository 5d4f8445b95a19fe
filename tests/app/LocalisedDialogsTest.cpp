// The sharing plugin's own dialogs in the real program: the gallery alert
// (headless and in a window) and the desktop's share sheet (in a window)
// speak the language the program runs in, not the plugin's English.
#include <pugixml.hpp>

#include <map>
#include <regex>
#include <string>

#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;

// The texts of one packaged table, by key.
std::map<std::string, std::string> Table(const std::string& code) {
    pugi::xml_document doc;
    // A table that cannot be read leaves the document empty and so the map too; the tests then
    // stop at de.at(), which throws for an absent key, instead of comparing with empty texts.
    doc.load_file((std::string(AVATAR_SOURCE_DIR) + "/assets/Localization/strings-" + code + ".xml").c_str());
    std::map<std::string, std::string> texts;
    for (const pugi::xml_node& s : doc.child("resources").children("string"))
        texts[s.attribute("name").value()] = s.text().get();
    return texts;
}

// The text of the first visible object of that name, or "".
std::string TextOf(const json& node, const std::string& name) {
    // The node itself is looked at before its children, so a parent wins over its descendants. A
    // hidden object of that name is passed over, but the search still goes into its children.
    if (node.value("name", "") == name && node.value("activeInHierarchy", false))
        return node.value("text", "");
    // The dump's top object holds "roots" where the nodes below it hold "children". A node needs
    // one of the two, as operator[] on a const object must not be given an absent key.
    const json& children = node.contains("children") ? node["children"] : node["roots"];
    for (const json& c : children)
        if (std::string t = TextOf(c, name); !t.empty()) return t;
    return "";
}

// Every DIR in the script becomes the test's own folder, so a script can name its dumps before the
// folder is known. A run in a window differs only in leaving out --headless and going through
// kXvfb.
ProgramRun RunGerman(const fs::path& dir, const std::string& script, bool window) {
    WriteFile(dir / "script.txt", std::regex_replace(script, std::regex("DIR"), dir.string()));
    fs::create_directories(dir / "gallery");
    return RunProgram(std::string(window ? "" : "--headless ") +
                          "--screen 540x960 --seed 3 --language German --data-dir '" +
                          (dir / "data").string() + "' --gallery-dir '" + (dir / "gallery").string() +
                          "' --script '" + (dir / "script.txt").string() + "'",
                      window ? kXvfb : "");
}

const char* const kExport = R"(wait 0.5
tap-object exportButton
await DialogButton 10
dump DIR/alert.json
quit
)";

void ExpectGermanGalleryAlert(const json& dump, const std::map<std::string, std::string>& de) {
    const std::string message = TextOf(dump, "DialogMessage");
    // The dialog has a real place where the table has {0}, so only the words before it can be
    // compared. Without a {0}, find gives npos and substr keeps the whole text.
    const std::string savedIn = de.at("savedin").substr(0, de.at("savedin").find("{0}"));
    EXPECT_NE(message.find(savedIn), std::string::npos) << message;
    EXPECT_EQ(message.find("Saved in"), std::string::npos) << message;
    EXPECT_EQ(TextOf(dump, "DialogSecondButtonLabel"), de.at("openfolder"));
}

TEST(LocalisedDialogs, TheGalleryAlertSpeaksTheProgramsLanguage) {
    const auto de = Table("de");
    const fs::path dir = TempDir("dialogs-headless");
    ProgramRun r = RunGerman(dir, kExport, false);
    ASSERT_EQ(r.status, 0) << r.output;
    ExpectGermanGalleryAlert(ReadJson(dir / "alert.json"), de);
}

TEST(LocalisedDialogs, InAWindowTheShareSheetAndTheGalleryAlertSpeakItToo) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto de = Table("de");
    const fs::path dir = TempDir("dialogs-window");
    // Both dialogs use the name DialogButton. The share sheet must be gone before the export is
    // tapped, or the second await would be met by the sheet still open and alert.json would show
    // the wrong dialog.
    ProgramRun r = RunGerman(dir, R"(wait 0.5
tap-object shareButton
await DialogButton 10
dump DIR/share.json
shot DIR/share.png
tap-object DialogButton
await-gone DialogButton 2
tap-object exportButton
await DialogButton 10
dump DIR/alert.json
quit
)",
                             true);
    ASSERT_EQ(r.status, 0) << r.output;
    const json share = ReadJson(dir / "share.json");
    EXPECT_EQ(TextOf(share, "DialogTitle"), de.at("sharetitle"));
    EXPECT_EQ(TextOf(share, "DialogButtonLabel"), de.at("closebutton"));
    const std::string picture = de.at("sharedfile").substr(0, de.at("sharedfile").find("{0}"));
    EXPECT_NE(TextOf(share, "DialogMessage").find(picture), std::string::npos)
        << TextOf(share, "DialogMessage");
    ExpectGermanGalleryAlert(ReadJson(dir / "alert.json"), de);
}

}  // namespace
