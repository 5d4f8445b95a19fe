// The back key over the things that cover the editor, in the real program as
// a phone: it closes a full-screen ad as the ad's close control does (a video
// closed early earns nothing), and it never quits the app from behind an ad,
// the consent question or the menu. Each run dumps the screen after every key,
// so a quit shows as the dumps that were never written.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::Shown;

struct Case {
    const char* name;
    const char* options;
    const char* script;
    // Checks the dumps the script wrote ("after1.json", ...), each read at once.
    std::function<void(const std::function<json(const char*)>&)> check;
};

TEST(BackKeyFlow, TheBackKeyClosesWhatCoversTheEditorAndNeverQuitsBehindIt) {
    const Case cases[] = {
        {"interstitial over the menu", "--region US",
         R"(wait 1
tap-object menuButton
await adInterstitial 3
key back
wait 0.3
dump DIR/after1.json
key back
wait 0.3
dump DIR/after2.json
)",
         [](const auto& dump) {
             const json first = dump("after1.json");
             EXPECT_FALSE(Shown(first, "adInterstitial")) << "the key closes the ad";
             EXPECT_TRUE(Shown(first, "menuPanel")) << "and only the ad";
             EXPECT_FALSE(Shown(dump("after2.json"), "menuPanel")) << "the next one closes the menu";
         }},
        {"rewarded video closed early", "--region US",
         R"(wait 1.5
tap-object "Icon head"
wait 0.3
tap-object Icon 2
await UnlockPanel 2
tap-object unlockConfirm
await adRewarded 2
wait 1
key back
wait 0.3
dump DIR/after1.json
)",
         [](const auto& dump) {
             const json first = dump("after1.json");
             EXPECT_FALSE(Shown(first, "adRewarded"));
             EXPECT_FALSE(first.contains("ads") && first["ads"]["rewarded"]["showing"] == true);
             EXPECT_TRUE(Shown(first, "UnlockPanel")) << "an early close: the panel offers the unlock again";
             EXPECT_TRUE(Shown(first, "UnlockButton")) << "nothing was unlocked";
         }},
        {"consent question", "--region DE",
         R"(wait 0.5
key back
wait 0.3
dump DIR/after1.json
)",
         [](const auto& dump) {
             EXPECT_TRUE(Shown(dump("after1.json"), "GDPRPanel")) << "it waits for its answer";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = TempDir("backkey");
        WriteFile(dir / "script.txt",
                  std::regex_replace(c.script, std::regex("DIR"), dir.string()) + "quit\n");
        const ProgramRun r = RunProgram(
            std::string("--headless --platform android --screen 1080x1920 --seed 4 --language English ") +
            c.options + " --data-dir '" + (dir / "data").string() + "' --script '" +
            (dir / "script.txt").string() + "'");
        ASSERT_EQ(r.status, 0) << r.output;
        c.check([&](const char* file) {
            if (!fs::exists(dir / file)) {
                ADD_FAILURE() << file << " missing: the back key quit the app";
                return json{{"roots", json::array()}};
            }
            return ReadJson(dir / file);
        });
    }
}

}  // namespace
