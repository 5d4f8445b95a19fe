// The slot menu on a real editor: the slot buttons, their captions and
// pictures, saving into and loading from slots, the extra slots, the menu's
// ad calls and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FilesFixture.h"
#include "files/AvatarFile.h"
#include "files/MenuController.h"
#include "files/SlotMenuEditor.h"
#include "localisation/RegionalFormat.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Text.h"

using filestest::FilesTest;
using filestest::ReadText;
using filestest::WriteBytes;

namespace {

namespace fs = std::filesystem;

// The editor seen through the menu's interface, every call written down.
class RecordingEditor : public SlotMenuEditor {
  public:
    // The pointer is borrowed. Saves and loads go on to the real editor, so files and avatar
    // change as in the program, while the three ad calls end in the list.
    explicit RecordingEditor(Layers* layers) : layers(layers) {}
    void SaveAvatar(const std::string& file) override {
        calls.push_back("SaveAvatar " + file);
        layers->SaveAvatar(file);
    }
    bool LoadAvatar(bool manual, const std::string& file) override {
        // Written down before the call is passed on, so a load that fails is in the list too.
        calls.push_back(std::string("LoadAvatar ") + (manual ? "true " : "false ") + file);
        return layers->LoadAvatar(manual, file);
    }
    void ShowBanner() override { calls.push_back("ShowBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }

    Layers* layers;
    std::vector<std::string> calls;
};

// Builds by hand the objects a scene would give the menu. Tests call StartMenu() first; the slot
// helpers below read the buttons the controller has made under `slots`.
class MenuControllerTest : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        assets.Text("Localization/strings-en.xml",
                    "<resources>"
                    "<string name=\"avatarsaved\">Avatar saved</string>"
                    "<string name=\"avatarloaded\">Avatar loaded</string>"
                    "<string name=\"emptyslot\">Empty</string>"
                    "<string name=\"savebutton\">Save</string>"
                    "<string name=\"loadbutton\">Load</string>"
                    "<string name=\"loadfailed\">Not loaded</string>"
                    "</resources>");
        assets.Text("xml/avatar.xml",
                    "<parts><l file='background' z='0'/><l file='hair' z='30' colorize='true'/>"
                    "<l file='glasses' z='40' nullable='true'/></parts>");
        for (const char* t : {"background", "hair", "glasses"}) assets.Parts(t, 6);
    }

    // The editor (rendering, for the save previews) and the menu's scene.
    void StartMenu() {
        // Rendering is on because a save takes its preview from a drawn frame. The width of 200
        // decides the preview's width, 200 / 5 = 40, which a test checks.
        Start(/*render=*/true, 200, 320);
        recorder = std::make_unique<RecordingEditor>(&editor());
        engine::GameObject* canvas = scene->canvas;
        panel = canvas->CreateChild("menuPanel");
        panel->SetActive(false);
        window = canvas->CreateChild("saveLoadWindow");
        window->SetActive(false);
        slots = window->CreateChild("saveLoadSlots");
        // The template hangs under the window, not under `slots`, so that the children of `slots`
        // are the slot buttons alone and can be counted and indexed.
        slotTemplate = window->CreateChild("slotTemplate");
        // The helpers look for exactly this build on each slot: the image and the button on the
        // object itself, the caption on a child.
        slotTemplate->AddComponent<engine::Image>();
        slotTemplate->AddComponent<engine::Button>();
        slotTemplate->CreateChild("caption")->AddComponent<engine::Text>();
        slotTemplate->SetActive(false);
        unlockPanel = canvas->CreateChild("UnlockPanel");
        unlockPanel->SetActive(false);
        miniGame = canvas->CreateChild("MiniGame");
        miniGame->SetActive(false);
        title = canvas->CreateChild("slotsTitle")->AddComponent<engine::Text>();
        menu = CreateMenu();
    }

    // A menu controller as the scene makes one: references first, then woken.
    MenuController* CreateMenu() {
        engine::GameObject* holder = scene->canvas->CreateChild("MenuController");
        // An active holder would wake the component as soon as it is added, with its references
        // still null.
        holder->SetActive(false);
        auto* m = holder->AddComponent<MenuController>();
        m->layers = recorder.get();
        m->slotTemplate = slotTemplate;
        m->buttons = panel;
        m->saveLoadSlots = slots;
        m->saveLoadWindow = window;
        m->exporter = scene->exporter;
        m->unlockPanel = unlockPanel;
        m->miniGame = miniGame;
        m->windowTitle = title;
        // Waking builds the buttons at once: the first test reads their names with no frame in
        // between.
        holder->SetActive(true);
        return m;
    }

    // Slots count from 1 and children from 0, so slot 4 is child 3. This holds only while the
    // buttons stay in slot order; n must be at least 1, or the index wraps to a huge value.
    engine::GameObject* Slot(int n) const { return slots->GetChild(static_cast<size_t>(n - 1)); }
    engine::Button& ButtonOf(int n) const { return *Slot(n)->GetComponent<engine::Button>(); }
    std::string Caption(int n) const { return Slot(n)->GetComponentInChildren<engine::Text>()->text; }
    engine::SpritePtr Picture(int n) const { return Slot(n)->GetComponent<engine::Image>()->sprite; }
    // Calls the handler directly without looking at `interactable`, so the tests check that flag
    // on its own.
    void Press(int n) { ButtonOf(n).onClick.Invoke(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& child : slots->children()) names.push_back(child->name);
        return names;
    }
    static std::vector<std::string> SlotNames(int count) {
        std::vector<std::string> names;
        for (int n = 1; n <= count; ++n) names.push_back(MenuController::SlotName(n));
        return names;
    }
    std::string Avatar() { return AvatarFile::BuildDocument(editor()); }
    void PressBack() {
        // A queued key is seen by the next frame, hence the step after it.
        engine.input().QueueKeyDown(engine::KeyCode::Escape);
        Step();
    }

    // The menu holds a plain pointer to this. TearDown clears the engine, and the menu with it,
    // before the fixture's members are destroyed.
    std::unique_ptr<RecordingEditor> recorder;
    engine::GameObject* panel = nullptr;
    engine::GameObject* window = nullptr;
    engine::GameObject* slots = nullptr;
    engine::GameObject* slotTemplate = nullptr;
    engine::GameObject* unlockPanel = nullptr;
    engine::GameObject* miniGame = nullptr;
    engine::Text* title = nullptr;
    MenuController* menu = nullptr;
};

TEST_F(MenuControllerTest, FirstLaunchHasTenEmptySlotsLockedOnlyForLoading) {
    StartMenu();
    EXPECT_EQ(Names(), SlotNames(10));
    // Ten is the count when nothing is stored; starting the menu must not write it down.
    EXPECT_FALSE(settings->HasKey(MenuController::kSlotsCountKey));

    menu->LoadSlots();
    EXPECT_TRUE(window->activeSelf());
    EXPECT_EQ(title->text, "Load");
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(Caption(n), "Empty") << n;
        // An empty slot has nothing to load, but can be saved into: the same buttons are enabled
        // again in save mode below.
        EXPECT_FALSE(ButtonOf(n).interactable) << n;
    }
    menu->SaveSlots();
    EXPECT_EQ(title->text, "Save");
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(ButtonOf(n).interactable) << n;
    EXPECT_FALSE(settings->HasKey(MenuController::kSlotsCountKey));
}

TEST_F(MenuControllerTest, ExtraSlotsAppearAtOnceAndAfterARestart) {
    StartMenu();
    menu->LoadSlots();
    // One reward adds two slots, 10 to 12. The window is open in load mode, so the new buttons
    // must take on that mode without being opened again.
    menu->UnlockMoreSlots();
    EXPECT_EQ(Names(), SlotNames(12));
    EXPECT_EQ(settings->GetInt(MenuController::kSlotsCountKey), 12);
    for (int n : {11, 12}) {
        EXPECT_EQ(Caption(n), "Empty");
        EXPECT_FALSE(ButtonOf(n).interactable) << "refreshed in load mode at once";
    }
    // The reward is on disk at once, not only when the app closes.
    EXPECT_EQ(engine::Settings(settings->path()).GetInt(MenuController::kSlotsCountKey), 12);

    // The next start builds its buttons from the stored count, and a new slot works like any other.
    menu->SaveSlots();
    // Leaves a file in the new slot, which makes its button loadable after the restart below.
    Press(12);
    EXPECT_TRUE(fs::exists(DataFile("slot12.avatar")));
    engine::Destroy(menu->gameObject());
    // The buttons belong to `slots`, not to the controller's object, so they are destroyed
    // separately. The step then carries the removal out; otherwise the new controller would add
    // its twelve to the old ones.
    for (const auto& child : slots->children()) engine::Destroy(child.get());
    Step();
    menu = CreateMenu();
    EXPECT_EQ(Names(), SlotNames(12));
    menu->LoadSlots();
    EXPECT_TRUE(ButtonOf(12).interactable);
}

TEST_F(MenuControllerTest, SavingIntoASlotClosesTheMenuAndShowsItsPreviewNextTime) {
    StartMenu();
    editor().layersDictionary.Find("hair")->SetPart(3);
    editor().changeColor("hair", engine::Color(0.5f, 0.25f, 0, 1));
    const std::string saved = Avatar();
    panel->SetActive(true);
    menu->SaveSlots();
    // Drops what opening the window may have recorded, so that the list below holds the press
    // alone.
    recorder->calls.clear();
    share.toasts.clear();
    Press(4);
    // The order counts: the avatar is saved first, then the banner comes back as the menu closes.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"SaveAvatar slot4", "ShowBanner"}));
    EXPECT_EQ(share.toasts, std::vector<std::string>{"Avatar saved"});
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(ReadText(DataFile("slot4.avatar")), saved);
    // The refresh right after the save ran before the preview was taken: the
    // slot showed the time of its save then.
    EXPECT_NE(Caption(4), "Empty");
    EXPECT_FALSE(Picture(4));
    // The preview is made from frames drawn after the press, when the menu no longer covers the
    // avatar.
    Step(3);
    ASSERT_TRUE(fs::exists(DataFile("slot4.avatarPreview")));

    menu->LoadSlots();
    // The opening decodes nothing itself: the picture arrives by the next frame.
    EXPECT_FALSE(Picture(4));
    // The time gives way as soon as there is a preview to decode, before its picture is there.
    EXPECT_EQ(Caption(4), "");
    // waitForBackgroundWork is left on here, so one frame is enough for the decoding to be
    // finished and shown.
    Step();
    ASSERT_TRUE(Picture(4));
    EXPECT_EQ(Picture(4)->name, "slot4");
    EXPECT_EQ(Picture(4)->texture()->width(), 200 / 5);
    EXPECT_EQ(Picture(4)->pivot(), engine::Vector2(0.5f, 0.5f));
    EXPECT_EQ(Caption(4), "");
    EXPECT_TRUE(ButtonOf(4).interactable);
    EXPECT_FALSE(ButtonOf(3).interactable);

    // A later save's preview replaces the earlier one on the button.
    const engine::SpritePtr earlier = Picture(4);
    menu->SaveSlots();
    Press(4);
    Step(3);
    menu->LoadSlots();
    EXPECT_EQ(Picture(4), earlier) << "the earlier picture stays until the new one arrives";
    Step();
    ASSERT_TRUE(Picture(4));
    // Both saves show the same avatar, so the pixels could not tell the pictures apart; the sprite
    // objects can.
    EXPECT_NE(Picture(4), earlier);
    menu->LoadSlots();
    const engine::SpritePtr later = Picture(4);
    menu->LoadSlots();
    EXPECT_EQ(Picture(4), later) << "an unchanged preview is not decoded again";

    // Loading it back gives the saved avatar, through a manual load.
    editor().layersDictionary.Find("hair")->SetPart(1);
    // Moves the avatar away from the saved one in parts and colour, so that the load has something
    // to bring back.
    editor().layersDictionary.Find("glasses")->SetPart(2);
    editor().changeColor("hair", engine::Color(0, 0, 1, 1));
    recorder->calls.clear();
    share.toasts.clear();
    Press(4);
    // The window was last opened by LoadSlots, so the same button now loads; "true" is the manual
    // flag.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"LoadAvatar true slot4", "ShowBanner"}));
    EXPECT_EQ(Avatar(), saved);
    EXPECT_EQ(share.toasts, std::vector<std::string>{"Avatar loaded"});
    EXPECT_FALSE(window->activeSelf());
}

TEST_F(MenuControllerTest, SlotsWithoutAUsablePreviewShowTheTimeOfTheirSave) {
    StartMenu();
    // A fixed moment, given to each avatar file as its write time, makes the expected caption
    // known in advance.
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1735657445));
    const std::string caption = RegionalFormat(RegionalFormat::IcuLocale("English", "US")).DateAndTime(when);
    const engine::Texture2D good(8, 8, engine::TextureFormat::RGB24);
    const std::vector<uint8_t> png = engine::ImageCodec::EncodePng(good);
    // Each case has a slot of its own, 1 to 4, and all must end with the time as caption. The last
    // is a sound PNG just one pixel over the permitted side; a height of 1 keeps it cheap to make.
    const struct {
        const char* name;
        std::vector<uint8_t> preview;  // empty: no preview file
    } cases[] = {
        {"no preview", {}},
        {"truncated", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"beyond the decode limits",
         engine::ImageCodec::EncodePng(engine::Texture2D(MenuController::kPreviewLimits.maxSide + 1, 1))},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const std::string name = MenuController::SlotName(n);
        ASSERT_TRUE(files->WriteText(name + ".avatar", Avatar()));
        // Set after the text is written, since writing would move the time on again.
        fs::last_write_time(DataFile(name + ".avatar"), std::chrono::file_clock::from_sys(when));
        // A good preview first, so that a damaged one must also take its picture away.
        WriteBytes(DataFile(name + ".avatarPreview"), png);
        menu->LoadSlots();
        Step();
        ASSERT_TRUE(Picture(n));
        if (c.preview.empty())
            fs::remove(DataFile(name + ".avatarPreview"));
        else
            WriteBytes(DataFile(name + ".avatarPreview"), c.preview);
        menu->LoadSlots();
        Step();
        EXPECT_EQ(Caption(n), caption);
        // The document is intact, so the slot can be loaded whatever became of its preview.
        EXPECT_TRUE(ButtonOf(n).interactable);
        if (!c.preview.empty()) {
            EXPECT_FALSE(Picture(n)) << "no picture of an earlier save";
        }
    }
}

// In a window nothing waits for the decoding: the frames go on and each
// preview shows as it arrives. A menu that goes away meanwhile ends it.
TEST_F(MenuControllerTest, InAWindowThePreviewsComeAsTheyAreDecoded) {
    StartMenu();
    // Frames now go on without waiting for the decoder, so pictures may arrive some frames after
    // the window opens.
    engine.application().waitForBackgroundWork = false;
    constexpr int kSlots = 10;
    // The side of the picture marks the round it was written in: 8 for the first, 9 for the
    // second. Each slot needs its avatar file as well, or it would count as empty.
    auto writeSlots = [&](int side) {
        const std::vector<uint8_t> png =
            engine::ImageCodec::EncodePng(engine::Texture2D(side, side, engine::TextureFormat::RGB24));
        for (int n = 1; n <= kSlots; ++n) {
            ASSERT_TRUE(files->WriteText(MenuController::SlotName(n) + ".avatar", Avatar()));
            WriteBytes(DataFile(MenuController::SlotName(n) + ".avatarPreview"), png);
        }
    };
    writeSlots(8);
    menu->LoadSlots();
    auto shown = [&] {
        int count = 0;
        // The condition adds 0 or 1, so only slots already showing a picture 8 wide are counted.
        for (int n = 1; n <= kSlots; ++n) count += Picture(n) && Picture(n)->rect().width == 8;
        return count;
    };
    // A picture that never arrives ends in a failed count instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown() < kSlots && std::chrono::steady_clock::now() < deadline) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(shown(), kSlots);
    for (int n = 1; n <= kSlots; ++n) EXPECT_EQ(Caption(n), "");

    // New files are needed because unchanged previews are not decoded again. The menu is then
    // destroyed before any frame has run, so results can come in when it is already gone.
    writeSlots(9);
    menu->LoadSlots();
    engine::Destroy(menu->gameObject());
    Step(2);
}

// Two copies of the program on one data folder, each rewarded once at the same
// moment: both grants count, and each copy's next grant starts from the count
// on disk, not from its own.
TEST_F(MenuControllerTest, TwoCopiesRewardedAtOnceKeepBothGrants) {
    StartMenu();
    // The other copy: started before either reward, with a store of its own on the same file.
    engine::Settings otherStore(settings->path());
    engine::GameObject* holder = scene->canvas->CreateChild("OtherCopy");
    auto* other = holder->AddComponent<MenuController>();
    // Shows that this copy took its count before the first reward.
    ASSERT_EQ(other->SlotsCount(), 10);

    menu->UnlockMoreSlots();
    // The menu takes its settings from the platform at the time of the call, so swapping the
    // pointer makes this copy write through its own store.
    engine::Platform::Get().settings = &otherStore;
    other->UnlockMoreSlots();
    engine::Platform::Get().settings = settings.get();
    // The copy still believed in 10 slots, which would have given 12. It has to find the 12 on
    // disk and add 2.
    EXPECT_EQ(other->SlotsCount(), 14);
    EXPECT_EQ(engine::Settings(settings->path()).GetInt(MenuController::kSlotsCountKey), 14);

    menu->UnlockMoreSlots();
    EXPECT_EQ(menu->SlotsCount(), 16);
    // This menu had 12 buttons and gets one reward, yet needs four new buttons, because the other
    // copy's two count as well.
    EXPECT_EQ(Names(), SlotNames(16));
    EXPECT_EQ(engine::Settings(settings->path()).GetInt(MenuController::kSlotsCountKey), 16);
}

TEST_F(MenuControllerTest, ASlotThatCannotBeLoadedLeavesTheAvatarAsItWas) {
    StartMenu();
    editor().layersDictionary.Find("hair")->SetPart(2);
    editor().layersDictionary.Find("glasses")->SetPart(1);
    const std::string before = Avatar();
    const struct {
        const char* name;
        // Run after the window has opened, so the button was enabled for a file that is no longer
        // what it was.
        std::function<void()> damage;
    } cases[] = {
        {"not JSON", [&] { ASSERT_TRUE(files->WriteText("slot1.avatar", "{\"parts\" : [{\"title\" : ")); }},
        {"not an avatar document", [&] { ASSERT_TRUE(files->WriteText("slot1.avatar", "[1, 2]")); }},
        // JSON, but no avatar: it must not clear the avatar and say it loaded.
        {"an empty object", [] {}},
        {"colours alone", [&] { ASSERT_TRUE(files->WriteText("slot1.avatar", "{\"colors\" : []}")); }},
        {"gone since the window opened", [&] { fs::remove(DataFile("slot1.avatar")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a file back for every case, as a case may have damaged or removed it. "{}" is
        // enough to enable the button, and it is itself the content tried by the case that damages
        // nothing.
        ASSERT_TRUE(files->WriteText("slot1.avatar", "{}"));
        menu->LoadSlots();
        ASSERT_TRUE(ButtonOf(1).interactable);
        c.damage();
        share.toasts.clear();
        Press(1);
        Step();
        EXPECT_EQ(Avatar(), before);
        EXPECT_EQ(share.toasts, std::vector<std::string>{"Not loaded"});
        // The window closes after a failed load too; the message is all that tells it from a good
        // one.
        EXPECT_FALSE(window->activeSelf());
    }
}

TEST_F(MenuControllerTest, TheMenuButtonTogglesThePanelWithItsAds) {
    StartMenu();
    // Left open on purpose: opening the menu must close it.
    window->SetActive(true);
    menu->ClickMenuButton();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"ShowInterstitial", "HideBanner"}));
    recorder->calls.clear();
    menu->ClickMenuButton();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"ShowBanner"});

    menu->SaveSlots();
    menu->HideSlots();
    EXPECT_FALSE(window->activeSelf());
}

TEST_F(MenuControllerTest, TheBackKeyClosesTheTopmostThingOrQuits) {
    StartMenu();
    struct Case {
        const char* name;
        std::vector<engine::GameObject*> open;
        std::vector<engine::GameObject*> closed;  // by one press
        bool quits = false;
    };
    // The cases go down in rank, and those above the bottom also have lower things open. A press
    // that closed two things, or the wrong one, would therefore show. A running export holds the
    // key back without closing anything.
    const Case cases[] = {
        {"mini-game over everything", {miniGame, unlockPanel, window, panel}, {miniGame}},
        {"unlock panel", {unlockPanel, window, panel}, {unlockPanel}},
        {"export running: nothing", {scene->exporter, window, panel}, {}},
        {"window over the menu", {window, panel}, {window}},
        {"menu", {panel}, {panel}},
        {"nothing open: quit", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Things left open by the case before would take the key first.
        for (engine::GameObject* o : {miniGame, unlockPanel, scene->exporter, window, panel})
            o->SetActive(false);
        for (engine::GameObject* o : c.open) o->SetActive(true);
        engine.application().quitRequested = false;
        PressBack();
        for (engine::GameObject* o : c.open) {
            const bool closed = std::find(c.closed.begin(), c.closed.end(), o) != c.closed.end();
            EXPECT_EQ(o->activeSelf(), !closed) << o->name;
        }
        EXPECT_EQ(engine.application().quitRequested, c.quits);
    }
    // The last case leaves the request set.
    engine.application().quitRequested = false;
}

TEST(MenuControllerSlotsCount, StoredCountAndTheAuthoringEnvironment) {
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        // Platform and system are passed in as arguments, so the Windows cases can be tried on any
        // machine.
        bool windows;
        // As -1 stands for nothing stored, the case of a damaged negative count uses -3. It is
        // raised to 10, and 2000000000, which still fits an int, is cut to kMaxSlots.
        int stored;  // -1: absent
        int count;
    } cases[] = {
        {"first launch", engine::RuntimePlatform::Android, false, -1, 10},
        {"after two rewards", engine::RuntimePlatform::Android, false, 14, 14},
        {"authoring on Windows: always 20", engine::RuntimePlatform::Editor, true, 14, 20},
        {"authoring on Windows, nothing stored", engine::RuntimePlatform::Editor, true, -1, 20},
        {"authoring elsewhere counts as usual", engine::RuntimePlatform::Editor, false, 14, 14},
        {"a Windows desktop build", engine::RuntimePlatform::Desktop, true, 12, 12},
        {"damage below the start", engine::RuntimePlatform::Android, false, -3, 10},
        {"damage far beyond any reward", engine::RuntimePlatform::Android, false, 2000000000,
         MenuController::kMaxSlots},
    };
    testsupport::TempDir dir("menu");
    engine::Settings settings(dir.path() / "settings.json");
    engine::Platform::Get().settings = &settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.DeleteAll();
        if (c.stored != -1) settings.SetInt(MenuController::kSlotsCountKey, c.stored);
        EXPECT_EQ(MenuController::SlotsCountAtStart(c.platform, c.windows), c.count);
        EXPECT_EQ(settings.HasKey(MenuController::kSlotsCountKey), c.stored != -1)
            << "reading writes nothing";
    }
    // The settings object is local and this test has no fixture to clean up, so the platform must
    // let go of it before it is destroyed.
    engine::Platform::Get().settings = nullptr;
}

}  // namespace
