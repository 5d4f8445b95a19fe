// The banner strip and the menu in the real program, as a phone in Germany:
// the open menu hides the network banner, and every way of closing the menu
// brings it back, not only the menu button (after the consent question, once
// it is answered).
#include <regex>
#include <string>
#include <vector>

#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;

bool BannerShown(const json& dump) {
    for (const json& banner : dump["ads"]["banners"])
        if (banner.value("shown", false)) return true;
    return false;
}

TEST(MenuBannerFlow, EveryWayOfClosingTheMenuBringsTheBannerBack) {
    struct Way {
        const char* name;
        // Closes the open menu.
        const char* close;
        // Then whatever the way opened is put away, so that the next way starts on the editor.
        const char* after;
        // Whether the banner is back as soon as the menu has gone; the consent
        // question keeps the strip hidden until it is answered.
        bool backAtOnce = true;
    } ways[] = {
        {"menuButton", "tap-object menuButton", ""},
        {"outside", "tap 900 1100", ""},
        {"back", "key back", ""},
        {"clearLayer", "tap-object clearLayerButton", ""},
        {"clearAll", "tap-object clearButton", ""},
        {"copyCode", "tap-object copyCodeButton", ""},
        {"exportOptions", "tap-object exportOptionsButton", "key back"},
        {"privacy", "tap-object gdprButton", "tap-object gdprno", false},
        // The About screen's way back builds the editor again, whose banner
        // is held back for a moment after its first load.
        {"about", "tap-object aboutButton", "await aboutBack 2\nkey back\nawait menuButton 2\nwait 5"},
    };
    const fs::path dir = TempDir("menu-banner");
    std::string script = "wait 0.5\ntap-object gdprno\nwait 5\ndump DIR/start.json\n";
    for (const Way& w : ways)
        script += std::string("tap-object menuButton\nwait 0.2\ndump DIR/open-") + w.name + ".json\n" +
                  w.close + "\nwait 0.2\ndump DIR/closed-" + w.name + ".json\n" + w.after +
                  "\nwait 0.3\ndump DIR/after-" + w.name + ".json\n";
    WriteFile(dir / "script.txt", std::regex_replace(script + "quit\n", std::regex("DIR"), dir.string()));
    const ProgramRun r = RunProgram(
        "--headless --platform android --region DE --ad-fill interstitial=no --screen 1080x1920 --seed 2 "
        "--language English --data-dir '" +
        (dir / "data").string() + "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(BannerShown(ReadJson(dir / "start.json")));
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(BannerShown(ReadJson(dir / ("open-" + std::string(w.name) + ".json"))));
        // The About screen has no banner: its way back is checked once the editor is there again.
        if (w.name != std::string("about")) {
            EXPECT_EQ(BannerShown(ReadJson(dir / ("closed-" + std::string(w.name) + ".json"))), w.backAtOnce);
        }
        EXPECT_TRUE(BannerShown(ReadJson(dir / ("after-" + std::string(w.name) + ".json"))));
    }
}

}  // namespace
