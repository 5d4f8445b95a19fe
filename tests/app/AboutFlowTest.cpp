// The About screen and the rating prompt, end to end through the real program:
// from the editor's menu to the About screen and back (by its button and by the
// back key) with the avatar kept; the rating panel after an export, at most
// once a run, and again once its week has passed on the UTC clock.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

#include "app/AboutScene.h"
#include "platform/services/Settings.h"
#include "support/DumpQueries.h"
#include "support/ProgramHarness.h"
#include "support/ScreenBox.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::AvatarPieces;
using testsupport::Find;
using testsupport::Shown;

struct Played {
    fs::path dir;
    ProgramRun result;
};

Played Play(const fs::path& dir, const std::string& name, const std::string& script,
            const std::string& language = "English", const std::string& screen = "540x960") {
    WriteFile(dir / (name + ".txt"), std::regex_replace(script, std::regex("DIR"), dir.string()));
    fs::create_directories(dir / "gallery");
    return {dir,
            RunProgram("--headless --screen " + screen + " --seed 5 --language " + language +
                       " --data-dir '" + (dir / "data").string() + "' --gallery-dir '" +
                       (dir / "gallery").string() + "' --script '" + (dir / (name + ".txt")).string() + "'")};
}

// From the editor through the menu to the About screen.
const char* const kToAbout = R"(tap-object menuButton
wait 0.3
tap-object aboutButton
await aboutBack 2
)";

TEST(AboutFlow, TheAboutScreenComesFromTheMenuAndGoesBackToTheSameAvatar) {
    const fs::path dir = TempDir("about");
    Played r = Play(dir, "about", std::string(R"(wait 0.5
tap-object "Icon hair"
wait 0.3
tap-object Icon 5
wait 0.3
dump DIR/edited.json
)") + kToAbout + R"(wait 0.5
dump DIR/about.json
tap-object privacyButton
tap-object rateButton
key back
await menuButton 2
wait 0.3
dump DIR/back.json
)" + kToAbout + R"(tap-object aboutBack
await menuButton 2
wait 0.3
dump DIR/again.json
quit
)");
    ASSERT_EQ(r.result.status, 0) << r.result.output;

    const json edited = ReadJson(dir / "edited.json");
    const std::vector<std::string> avatar = AvatarPieces(edited);
    ASSERT_FALSE(avatar.empty());

    const json about = ReadJson(dir / "about.json");
    ASSERT_TRUE(Shown(Find(about, "About")));
    EXPECT_EQ(Find(about, "Layers"), nullptr) << "the editor's scene has ended";
    EXPECT_FALSE(Shown(Find(about, "VKButton"))) << "the maker page is offered in three languages only";
    EXPECT_EQ(Find(about, "abouttitle")->value("text", ""), "About the app");
    EXPECT_NE(Find(about, "appVersion")->value("text", "").find("Version 1."), std::string::npos);
    EXPECT_NE(Find(about, "licenceText")->value("text", "").find("Lorelei"), std::string::npos);

    // Both ways back rebuild the editor from its automatic save.
    EXPECT_EQ(AvatarPieces(ReadJson(dir / "back.json")), avatar);
    EXPECT_EQ(AvatarPieces(ReadJson(dir / "again.json")), avatar);
    EXPECT_EQ(Find(ReadJson(dir / "back.json"), "About"), nullptr);

    // The privacy page and the store page, through the one opener.
    EXPECT_NE(r.result.output.find("Opening https://"), std::string::npos) << r.result.output;
    EXPECT_NE(r.result.output.find("Opening market://details?id="), std::string::npos);
    // Rating from the About screen counts as a yes to the prompt.
    engine::Settings settings(engine::Settings::PathIn(dir / "data"));
    EXPECT_TRUE(settings.HasKey("showTime"));
}

TEST(AboutFlow, TheMakerPageButtonIsThereInUkrainian) {
    const fs::path dir = TempDir("about-ua");
    Played r = Play(dir, "ua", R"(wait 0.5
tap-object menuButton
wait 0.3
tap-object aboutButton
await VKButton 2
tap-object VKButton
await-gone VKButton 2
quit
)",
                    "Ukrainian");
    ASSERT_EQ(r.result.status, 0) << r.result.output;
    // Until the maker's page is set (--maker-link), a placeholder on a domain reserved for examples.
    EXPECT_NE(r.result.output.find("Opening https://example.org/avatar-maker/maker"), std::string::npos)
        << r.result.output;
}

// In Arabic the screen reads from the right: the back button at the top
// right with the title clear of it, and on a wide screen the column right of
// the licences.
TEST(AboutFlow, InArabicTheAboutScreenReadsFromTheRight) {
    for (const char* screen : {"540x960", "2048x1536"}) {
        SCOPED_TRACE(screen);
        const fs::path dir = TempDir(std::string("about-ar-") + screen);
        Played r =
            Play(dir, "ar", std::string("wait 0.5\n") + kToAbout + "wait 0.5\ndump DIR/about.json\nquit\n",
                 "Arabic", screen);
        ASSERT_EQ(r.result.status, 0) << r.result.output;
        const json about = ReadJson(dir / "about.json");
        const double width = about["screen"]["width"].get<double>();
        auto box = [&](const char* name) { return screenbox::BoxOf(*Find(about, name)); };
        const screenbox::Box back = box("aboutBack"), title = box("abouttitle"), card = box("aboutCard"),
                             licences = box("aboutLicences");
        EXPECT_GT(back.x, card.x + card.w / 2) << "the back button is on the right of its card";
        EXPECT_TRUE(title.Intersect(back).empty()) << "the title keeps clear of the back button";
        if (width > 1000) {
            EXPECT_GT(card.x, licences.right() - 1) << "the column is right of the licences";
        }
    }
}

// Ends with a newline so that further steps, or a second export, can be appended directly.
const char* const kExport = R"(wait 0.5
tap-object exportButton
await DialogButton
tap-object DialogButton
await-gone exporter 5
wait 0.5
)";

// Absent "showTime": the panel after the first export; cancel puts it off a
// week. The next run leaves it alone; a run a week on asks again.
TEST(AboutFlow, TheRatingPanelFollowsAnExportOnceARunWhenDue) {
    const fs::path dir = TempDir("rating");
    const int64_t started =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    Played first = Play(dir, "first", std::string(kExport) + R"(await RatingPanel 2
tap-object cancelButton
await-gone RatingPanel 2
)" + kExport + "dump DIR/first.json\nquit\n");
    ASSERT_EQ(first.result.status, 0) << first.result.output;
    EXPECT_FALSE(Shown(Find(ReadJson(dir / "first.json"), "RatingPanel"))) << "once a run";
    {
        engine::Settings settings(engine::Settings::PathIn(dir / "data"));
        ASSERT_TRUE(settings.HasKey("showTime"));
        EXPECT_NEAR(settings.GetInt("showTime") - started, 604800, 120);
    }

    Played second = Play(dir, "second", std::string(kExport) + "dump DIR/second.json\nquit\n");
    ASSERT_EQ(second.result.status, 0) << second.result.output;
    EXPECT_FALSE(Shown(Find(ReadJson(dir / "second.json"), "RatingPanel"))) << "not due yet";

    Played third = Play(dir, "third", "advance-utc 604900\n" + std::string(kExport) + R"(await RatingPanel 2
tap-object okButton
await-gone RatingPanel 2
quit
)");
    ASSERT_EQ(third.result.status, 0) << third.result.output;
    EXPECT_NE(third.result.output.find("Opening market://details?id=com.avatarmaker.app"), std::string::npos);
    engine::Settings settings(engine::Settings::PathIn(dir / "data"));
    EXPECT_NEAR(settings.GetInt("showTime") - started, 604900 + 2592000, 120);
}

// In a window the addresses go to xdg-open (a stand-in here), the store's as
// its web page; the turned icon and badges take the window's rotated copy.
TEST(AboutFlow, InAWindowAddressesOpenWithXdgOpen) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = TempDir("about-window");
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    WriteFile(bin / "xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + (dir / "opened.txt").string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    WriteFile(dir / "window.txt", R"(wait 0.5
tap-object menuButton
wait 0.3
tap-object aboutButton
await aboutBack 5
wait 1
tap-object privacyButton
tap-object rateButton
wait 0.5
tap-object aboutBack
await menuButton 5
quit
)");
    ProgramRun r = RunProgram("--screen 540x960 --language English --data-dir '" + (dir / "data").string() +
                                  "' --script '" + (dir / "window.txt").string() + "'",
                              "PATH='" + bin.string() + "':\"$PATH\" " + kXvfb);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string opened;
    for (int i = 0; i < 100 && std::count(opened.begin(), opened.end(), '\n') < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(dir / "opened.txt");
        opened.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Two helpers run side by side, so either may write first.
    EXPECT_NE(opened.find("https://example.org/avatar-maker/privacy\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("https://play.google.com/store/apps/details?id=com.avatarmaker.app\n"),
              std::string::npos)
        << opened;
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
}

TEST(AboutScreen, TheArtLicencesComeFromTheLicenceNotes) {
    std::ifstream in(fs::path(AVATAR_SOURCE_DIR) / "assets/LICENSES.md");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string markdown((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> notes = ArtLicenceNotes(markdown);
    // Also guards the indexing below: an unreadable file gives empty text and must stop here.
    ASSERT_GE(notes.size(), 3u);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(notes[0].rfind("Head, hair", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find("Lisa Wischofsky"), std::string::npos);
    EXPECT_NE(notes[0].find("https://creativecommons.org/publicdomain/zero/1.0/"), std::string::npos);
    EXPECT_NE(notes[1].find("Zoish"), std::string::npos);
    for (const std::string& n : notes) {
        // None of these Markdown or HTML marks may be left in the text.
        EXPECT_EQ(n.find_first_of("`<>|"), std::string::npos) << n;
        EXPECT_EQ(n.find("MPL"), std::string::npos) << "the build tools are not the art";
    }

    // A table under an unrelated heading yields no notes at all.
    EXPECT_EQ(ArtLicenceNotes("# Other\n\n| a | b |\n|---|---|\n| c | d |\n"), std::vector<std::string>{});
}

}  // namespace
