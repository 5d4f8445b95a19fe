// Unlocking end to end through the real program on a phone platform: a
// locked part opens the unlock panel, a rewarded video counts down and
// unlocks everything (and nothing else); and on a run without videos the
// panel offers the memory game, which a script wins by the faces it read from
// the dump of the same deal.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/services/Settings.h"
#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::Find;
using testsupport::Shown;
using testsupport::ToastTexts;

std::string WithDir(std::string text, const fs::path& dir) {
    return std::regex_replace(text, std::regex("DIR"), dir.string());
}

std::string TextOf(const json& dump, const std::string& name) {
    const json* node = Find(dump, name);
    return node && node->contains("text") ? (*node)["text"].get<std::string>() : "";
}

// How many objects of that name are on screen.
int CountShown(const json& node, const std::string& name) {
    int n = node.value("name", "") == name && Shown(&node) ? 1 : 0;
    for (const json& c : testsupport::DumpChildren(node)) n += CountShown(c, name);
    return n;
}

// Every unlock counter of the data folder at its layer's full count.
bool EverythingUnlocked(const fs::path& data) {
    engine::Settings settings(engine::Settings::PathIn(data));
    const std::map<std::string, int> parts = {{"background", 28}, {"head", 4},    {"hair", 48},
                                              {"eyes", 24},       {"mouth", 27},  {"glasses", 25},
                                              {"earrings", 11},   {"clothes", 25}};
    for (const auto& [title, count] : parts)
        if (settings.GetInt("unlocks-" + title, 0) != count) return false;
    return true;
}

const char* const kVideo = R"(wait 1.5
tap-object "Icon head"
wait 0.3
# head parts 2 and 3 are locked at a first start
tap-object Icon 2
await UnlockPanel 2
wait 0.3
dump DIR/panel.json
shot DIR/unlock-panel.png
tap-object unlockConfirm
await adRewarded 2
wait 1.5
dump DIR/counting.json
shot DIR/unlock-video.png
wait 4
dump DIR/rewarded.json
tap-object adClose
await-gone adRewarded 2
await ToastText 2
dump DIR/unlocked.json
# the part that was locked is chosen now
tap-object Icon 2
wait 0.3
shot DIR/unlock-done.png
dump DIR/chosen.json
)";

TEST(UnlockFlow, ALockedPartIsUnlockedByAVideoThatCountsDown) {
    const fs::path dir = TempDir("unlock-video");
    const fs::path data = dir / "data";
    WriteFile(dir / "video.txt", WithDir(kVideo, dir));
    ProgramRun run = RunProgram(
        "--headless --screen 1080x1920 --platform android --language English --seed 4 "
        "--data-dir '" +
        data.string() + "' --script '" + (dir / "video.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    const json panel = ReadJson(dir / "panel.json");
    EXPECT_TRUE(Shown(Find(panel, "UnlockPanel")));
    EXPECT_EQ(TextOf(panel, "UnlockText"), "Watch a short video to unlock all parts.");
    EXPECT_EQ(TextOf(panel, "ButtonText"), "Unlock all");
    EXPECT_TRUE(Shown(Find(panel, "UnlockButton")));
    EXPECT_EQ(CountShown(panel, "lockBadge"), 2) << "a badge on each of the two locked heads";

    // The video counts down, then grants its reward.
    const json counting = ReadJson(dir / "counting.json");
    EXPECT_FALSE(Shown(Find(counting, "UnlockPanel")));
    EXPECT_EQ(counting["ads"]["rewarded"]["showing"], true);
    EXPECT_EQ(counting["ads"]["rewarded"]["rewardGranted"], false);
    EXPECT_NE(TextOf(counting, "adStatus").find("Reward in"), std::string::npos)
        << TextOf(counting, "adStatus");
    const json rewarded = ReadJson(dir / "rewarded.json");
    EXPECT_EQ(rewarded["ads"]["rewarded"]["rewardGranted"], true);

    // Everything is unlocked for good, the unlock button is gone, and the
    // unlock's success is what the user is told first: the video was the
    // unlock panel's. The reward grants two more save slots as well, told
    // after it.
    const json unlocked = ReadJson(dir / "unlocked.json");
    EXPECT_FALSE(Shown(Find(unlocked, "UnlockButton")));
    EXPECT_FALSE(Shown(Find(unlocked, "UnlockPanel")));
    EXPECT_EQ(ToastTexts(unlocked, true), std::vector<std::string>{"All parts are unlocked!"});
    const json chosen = ReadJson(dir / "chosen.json");
    const json* head = Find(*Find(chosen, "Layers"), "head");
    ASSERT_TRUE(head && !(*head)["children"].empty());
    EXPECT_EQ((*head)["children"][0]["image"]["sprite"], "head_2")
        << "the part locked before is on the avatar";
    EXPECT_FALSE(Shown(Find(chosen, "UnlockPanel")));
    EXPECT_TRUE(EverythingUnlocked(data));
    EXPECT_EQ(CountShown(chosen, "lockBadge"), 0);
    engine::Settings settings(engine::Settings::PathIn(data));
    EXPECT_EQ(settings.GetInt("SlotsCount", 0), 12);
    EXPECT_TRUE(settings.HasKey("LastRewardedTime"));
    // A single grant for the one video, and a request for the next one.
    EXPECT_NE(run.output.find("ad reward rewarded unit=test-android-rewarded"), std::string::npos);
}

// The start of both runs of the game: the same seed and the same steps deal
// the same cards.
const char* const kGameStart = R"(wait 1.5
tap-object UnlockButton
await UnlockPanel 2
wait 0.3
dump DIR/panel.json
tap-object unlockConfirm
await MiniGame 2
wait 1.2
dump DIR/deal.json
)";

// The face of each card of the field, card0 .. card15, from a dump.
std::vector<std::string> Faces(const json& dump) {
    std::vector<std::string> faces;
    for (int k = 0; k < 16; ++k) {
        const json* face = Find(*Find(dump, "card" + std::to_string(k)), "cardFace");
        faces.push_back(face && !(*face)["image"]["sprite"].is_null()
                            ? (*face)["image"]["sprite"].get<std::string>()
                            : "");
    }
    return faces;
}

TEST(UnlockFlow, WithoutAVideoTheMemoryGameIsWonByAScriptThatReadTheDeal) {
    const fs::path dir = TempDir("unlock-game");
    const std::string common =
        "--headless --screen 1080x1920 --platform android --ad-fill rewarded=no --language English --seed 9 ";

    // The first run looks at the deal.
    WriteFile(dir / "look.txt", WithDir(std::string(kGameStart) + "shot DIR/memory-game.png\nquit\n", dir));
    ProgramRun look = RunProgram(common + "--data-dir '" + (dir / "look").string() + "' --script '" +
                                 (dir / "look.txt").string() + "'");
    ASSERT_EQ(look.status, 0) << look.output;
    EXPECT_EQ(TextOf(ReadJson(dir / "panel.json"), "UnlockText"),
              "Find all pairs in 60 seconds to unlock all parts.");
    const std::vector<std::string> faces = Faces(ReadJson(dir / "deal.json"));
    std::map<std::string, std::vector<int>> pairs;
    for (int k = 0; k < 16; ++k) pairs[faces[static_cast<size_t>(k)]].push_back(k);
    ASSERT_EQ(pairs.size(), 8u);
    for (const auto& [face, cards] : pairs) {
        ASSERT_EQ(cards.size(), 2u) << face;
        EXPECT_NE(face.find('_'), std::string::npos) << face << " is a part preview";
    }

    // The second, fresh run deals the same cards and plays them in pairs.
    std::string play = std::string(kGameStart) + "wait 5\nawait-gone Toast 5\nshot DIR/memory-play.png\n";
    for (const auto& [face, cards] : pairs) {
        play += "tap-object card" + std::to_string(cards[0]) + "\nwait 0.25\n";
        play += "tap-object card" + std::to_string(cards[1]) + "\nwait 0.3\n";
    }
    play +=
        "dump DIR/cleared.json\nawait-gone MiniGame 2\nawait ToastText 2\nshot DIR/memory-won.png\ndump "
        "DIR/won.json\n";
    const fs::path data = dir / "play";
    WriteFile(dir / "play.txt", WithDir(play, dir));
    ProgramRun run = RunProgram(common + "--data-dir '" + data.string() + "' --script '" +
                                (dir / "play.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Faces(ReadJson(dir / "deal.json")), faces) << "the same deal";

    const json cleared = ReadJson(dir / "cleared.json");
    for (int k = 0; k < 16; ++k) EXPECT_FALSE(Shown(Find(cleared, "card" + std::to_string(k)))) << k;
    EXPECT_NE(TextOf(cleared, "Timer"), "0");
    const json won = ReadJson(dir / "won.json");
    EXPECT_FALSE(Shown(Find(won, "MiniGame")));
    EXPECT_FALSE(Shown(Find(won, "UnlockButton")));
    EXPECT_FALSE(Shown(Find(won, "UnlockPanel")));
    EXPECT_EQ(ToastTexts(won, true), std::vector<std::string>{"All parts are unlocked!"});
    EXPECT_TRUE(EverythingUnlocked(data));
    engine::Settings settings(engine::Settings::PathIn(data));
    EXPECT_FALSE(settings.HasKey("SlotsCount")) << "a game grants no slots";
}

// A run that starts without videos: the failed load is tried again, and once a video
// loads the panel offers it instead of the game.
TEST(UnlockFlow, AVideoThatLoadsLaterBringsTheOfferBack) {
    const fs::path dir = TempDir("unlock-retry");
    WriteFile(dir / "script.txt", WithDir(R"(wait 2
tap-object UnlockButton
await UnlockPanel 2
dump DIR/without.json
ad-fill rewarded yes
wait 15
dump DIR/with.json
quit
)",
                                          dir));
    ProgramRun run = RunProgram(
        "--headless --screen 540x960 --platform android --ad-fill rewarded=no,interstitial=no --language "
        "English "
        "--data-dir '" +
        (dir / "data").string() + "' --script '" + (dir / "script.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(TextOf(ReadJson(dir / "without.json"), "UnlockText"),
              "Find all pairs in 60 seconds to unlock all parts.");
    EXPECT_EQ(TextOf(ReadJson(dir / "with.json"), "UnlockText"), "Watch a short video to unlock all parts.");
    EXPECT_NE(run.output.find("ad rewarded video is tried again in 15 s"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
