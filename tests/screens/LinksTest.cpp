/*
 * Tests the app's outward links and the rating prompt by running real components in a small
 * engine, against substitutes for the outside world. The fixture points the global platform at a
 * temporary resource folder, a temporary settings file and a share object that records its toasts,
 * and it fixes the clock. Tests then click or load, run frames where an effect needs one, and
 * compare what was recorded: opened addresses, toasts, log lines, stored times and destroyed
 * objects. Since the platform and some component state are static, each test has to start from a
 * reset and must clear scene objects while whatever they point to still exists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "screens/LevelLoader.h"
#include "screens/OpenBrowser.h"
#include "screens/Rater.h"
#include "screens/VKButton.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Either rating delay added to this still fits the 32-bit value that Settings stores: 1700000000 +
// 2592000 = 1702592000, below 2147483647.
constexpr int64_t kNow = 1700000000;

// Stands in for the native share layer. A toast that is not long gets " (short)" appended, so
// comparing the plain text also checks the length. The other calls do nothing and never run their
// callbacks.
class ToastShare : public NativeShare {
  public:
    std::vector<std::string> toasts;
    void ShowToast(const std::string& text, ToastLength length) override {
        toasts.push_back(text + (length == ToastLength::Long ? "" : " (short)"));
    }
    void ShowAlert(const std::string&, const std::string&, const std::string&,
                   std::function<void(const std::string&)>) override {}
    void PickImage(float, Vector2, PickCallback) override {}
    void SaveToGallery(const Texture2D&, std::function<void(bool)>) override {}
    void ShareFile(const std::string&, const std::string&, const std::vector<std::string>&, Vector2,
                   std::function<void(bool)>) override {}
};

// Notes what the settings file on disk says at the moment its panel goes away.
class DiskWitness : public ComponentOf<DiskWitness> {
  public:
    // Has to be set before the object is first disabled, because OnDisable opens whatever path is
    // here.
    std::filesystem::path file;
    std::vector<int> seen;

  protected:
    // Opens a second Settings on the same file, so a value that was set but not yet saved by the
    // live store does not show up. An absent key is noted as -1.
    void OnDisable() override {
        Settings onDisk(file);
        seen.push_back(onDisk.HasKey(Rater::kShowTimeKey) ? onDisk.GetInt(Rater::kShowTimeKey) : -1);
    }
};

class LinksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::BeginTest();
        std::filesystem::create_directories(assets.path() / "Localization");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the store below is built on the folder.
        std::ofstream(assets.path() / "Localization/strings-en.xml")
            << "<resources><string name=\"gratitude\">Thanks!</string>"
               "<string name=\"newattempt\">Later, then.</string></resources>";
        store = std::make_unique<ResourceStore>(assets.path());
        settings = std::make_unique<Settings>(data.path() / "settings.bin");
        Platform& p = Platform::Get();
        // The platform receives plain pointers; the fixture keeps ownership and must outlive their
        // use.
        p.resources = store.get();
        p.settings = settings.get();
        p.share = &share;
        Local::ResetInstance();
        // The once-a-run mark is static and would otherwise carry over from an earlier test,
        // making ShowIfDue return false.
        Rater::ForgetThisRun();
        engine.application().identifier = "org.example.avatars";
        // Time stands still however many frames run, so stored times can be compared exactly.
        engine.time().utcSource = [] { return kNow; };
    }
    void TearDown() override {
        // Components go first, while the settings, the store and the share object are still alive
        // for anything they do on the way out.
        engine.Clear();
        testsupport::EndTest();
    }

    // A rating panel, hidden as the scene sets it up, with its rater.
    Rater* MakePanel(DiskWitness** witness = nullptr) {
        GameObject* panel = engine.CreateRoot("RatingPanel");
        auto* rater = panel->AddComponent<Rater>();
        rater->panel = panel;
        auto* w = panel->AddComponent<DiskWitness>();
        w->file = settings->path();
        if (witness) *witness = w;
        panel->SetActive(false);
        // Drops anything noted while the panel was being set up, so that seen holds only the hides
        // a test causes itself.
        w->seen.clear();
        engine.Frame(1 / 60.0f);
        return rater;
    }

    testsupport::TempDir assets{"screens-assets"};
    testsupport::TempDir data{"screens-data"};
    ToastShare share;
    std::unique_ptr<ResourceStore> store;
    std::unique_ptr<Settings> settings;
    // Declared last and therefore destroyed first, ahead of the services its components may use.
    Engine engine;
};

// OK waits 30 days, thanks and opens the app's own store page; cancel waits 7
// days, says so and opens nothing. Both reach the disk before the panel goes.
TEST_F(LinksTest, RatingButtonsStoreTheNextPromptTimeAndAnswer) {
    // Delays are in seconds: 30 * 86400 = 2592000 and 7 * 86400 = 604800.
    struct Case {
        bool ok;
        int64_t delay;
        const char* toast;
        std::vector<std::string> opened;
    } cases[] = {{true, 2592000, "Thanks!", {"market://details?id=org.example.avatars"}},
                 {false, 604800, "Later, then.", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok ? "OK" : "cancel");
        settings->DeleteAll();
        Rater::ForgetThisRun();
        share.toasts.clear();
        engine.application().openedUrls.clear();
        DiskWitness* witness = nullptr;
        Rater* rater = MakePanel(&witness);

        ASSERT_TRUE(rater->ShowIfDue());
        EXPECT_TRUE(rater->panel->activeSelf());
        EXPECT_EQ(rater->currentUnixTime, kNow);
        c.ok ? rater->ClickOK() : rater->ClickCancel();
        EXPECT_FALSE(rater->panel->activeSelf());
        // Exactly one entry means the panel was hidden once, with the new time already on disk:
        // 1702592000 for OK, 1700604800 for cancel. As the two differ, a value left over from the
        // first case cannot pass for the second.
        EXPECT_EQ(witness->seen, std::vector<int>{static_cast<int>(kNow + c.delay)});
        EXPECT_EQ(share.toasts, std::vector<std::string>{c.toast});
        EXPECT_EQ(engine.application().openedUrls, c.opened);
        // Destroys the panel, so rater and witness dangle from here on; the next round makes new
        // ones.
        engine.Clear();
    }
}

// The prompt shows when "showTime" is absent or past, and once a run at most.
TEST_F(LinksTest, RatingPanelShowsWhenDueAndOnceARun) {
    Rater* rater = MakePanel();
    ASSERT_TRUE(rater->ShowIfDue());
    rater->ClickCancel();
    EXPECT_FALSE(rater->ShowIfDue()) << "once a run";

    Rater::ForgetThisRun();  // the next run
    EXPECT_FALSE(rater->ShowIfDue()) << "postponed for a week";
    // One second before the stored time the prompt is not yet due; at exactly that time, with an
    // offset of 604800, it is.
    engine.time().utcOffsetSeconds = 604800 - 1;
    EXPECT_FALSE(rater->ShowIfDue());
    engine.time().utcOffsetSeconds = 604800;
    EXPECT_TRUE(rater->ShowIfDue());

    // A base time at the end of the 32-bit range stores the last time, not one
    // wrapped round into the past.
    engine.time().utcSource = [] { return int64_t{std::numeric_limits<int32_t>::max()} - 10; };
    engine.time().utcOffsetSeconds = 0;
    settings->DeleteAll();
    Rater::ForgetThisRun();
    ASSERT_TRUE(rater->ShowIfDue());
    rater->ClickOK();
    // The clock reads 2147483637, and adding 2592000 gives 2150075637, which is past the 32-bit
    // limit, so 2147483647 is stored.
    EXPECT_EQ(settings->GetInt(Rater::kShowTimeKey), std::numeric_limits<int32_t>::max());
}

// Offered for Russian, Belarusian and Ukrainian only; one press opens the
// maker page and hides the button until the screen is built again.
TEST_F(LinksTest, VKButtonIsOfferedForItsLanguagesAndHidesAfterAPress) {
    // Static, so it outlasts the test and is emptied again at the end.
    VKButton::makerPage() = "https://vk.example/maker";
    struct Case {
        const char* language;
        bool shown;
    } cases[] = {{"Ukrainian", true}, {"Russian", true},  {"Belarusian", true},
                 {"Kazakh", false},   {"Unknown", false}, {"English", false}};
    for (const Case& c : cases) {
        engine.application().systemLanguage = c.language;
        GameObject* o = engine.CreateRoot("VKButton");
        o->AddComponent<VKButton>();
        engine.Frame(1 / 60.0f);
        EXPECT_EQ(o->activeSelf(), c.shown) << c.language;
        Destroy(o);
        engine.Frame(1 / 60.0f);
    }

    engine.application().systemLanguage = "Ukrainian";
    for (int scene = 0; scene < 2; ++scene) {
        GameObject* o = engine.CreateRoot("VKButton");
        auto* button = o->AddComponent<VKButton>();
        engine.Frame(1 / 60.0f);
        ASSERT_TRUE(o->activeSelf()) << "shown again in a new scene";
        button->Click();
        EXPECT_FALSE(o->activeSelf());
        // A further frame checks that the button's own update does not show it again.
        engine.Frame(1 / 60.0f);
        EXPECT_FALSE(o->activeSelf());
        Destroy(o);
        engine.Frame(1 / 60.0f);
    }
    // Two scenes with one press each give two entries, so a press opens the page once.
    EXPECT_EQ(engine.application().openedUrls,
              (std::vector<std::string>{"https://vk.example/maker", "https://vk.example/maker"}));
    VKButton::makerPage().clear();
}

// Records its destruction, so a test sees the old scene end.
class Ending : public ComponentOf<Ending> {
  public:
    // Not owned. It must be set before the object is destroyed and must outlive it, as OnDestroy
    // writes through it unchecked.
    std::vector<std::string>* ended = nullptr;

  protected:
    void OnDestroy() override { ended->push_back(name()); }
};

// The named scene replaces the current one at the end of the frame, after the
// old scene's destroy moments; an unknown name leaves the screen as it is.
TEST_F(LinksTest, LevelLoaderSwitchesScenesAtTheEndOfTheFrame) {
    std::vector<std::string> ended;
    auto scene = [&](const std::string& name) {
        // The builder runs after scene() has returned, so it holds its own copy of the name; the
        // list is captured by reference and belongs to the test body.
        return [&ended, name](Engine& e) {
            GameObject* root = e.CreateRoot(name);
            root->AddComponent<Ending>()->ended = &ended;
            root->AddComponent<LevelLoader>();
            root->CreateChild(name + "Child")->AddComponent<Ending>()->ended = &ended;
        };
    };
    engine.scenes().Register("First", scene("First"));
    engine.scenes().Register("Second", scene("Second"));
    ASSERT_TRUE(engine.scenes().LoadSceneNow(engine, "First"));
    engine.Frame(1 / 60.0f);

    engine.FindObject("First")->GetComponent<LevelLoader>()->LoadLevel("Second");
    EXPECT_NE(engine.FindObject("First"), nullptr) << "the scene runs to the end of its frame";
    EXPECT_TRUE(ended.empty());
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(ended, (std::vector<std::string>{"First", "FirstChild"}));
    EXPECT_EQ(engine.FindObject("First"), nullptr);
    EXPECT_NE(engine.FindObject("Second"), nullptr);
    EXPECT_EQ(engine.scenes().activeScene(), "Second");

    engine.FindObject("Second")->GetComponent<LevelLoader>()->LoadLevel("Nowhere");
    engine.Frame(1 / 60.0f);
    EXPECT_NE(engine.FindObject("Second"), nullptr);
    EXPECT_TRUE(Debug::Contains("There is no scene named \"Nowhere\""));
    // Still the two entries from the first scene; tearing down the second would have added two
    // more.
    EXPECT_EQ(ended.size(), 2u);
    // Waiting for TearDown would be too late: the local list is gone by then, and OnDestroy would
    // write to it.
    engine.Clear();  // while the record of endings still exists
}

// The whole list of opened addresses is compared, so the refused one must leave no entry there,
// only a log line.
TEST_F(LinksTest, OpenBrowserOpensOnlyWebAndStoreAddresses) {
    GameObject* o = engine.CreateRoot("privacy");
    auto* browser = o->AddComponent<OpenBrowser>();
    browser->OpenHTML("https://example.org/privacy");
    browser->OpenHTML("file:///etc/passwd");
    EXPECT_EQ(engine.application().openedUrls, std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_TRUE(Debug::Contains("Not opening \"file:///etc/passwd\""));
}

}  // namespace
