/*
 * Drives a running Layers component through the calls the user interface makes and checks what
 * follows in the layers, the panels, the toasts, the stored settings and the automatic save.
 * EditorTest builds a small catalogue, starts the editor on it and gives each test the same
 * starting state. Gallery picks run in two halves: ChangePart(0) on the background opens the
 * request, and share.Answer later delivers the picture or the failure. The banner height and an
 * editor without a catalogue are tested without the fixture, and the last test builds its own
 * catalogue on the plain EditorFixture.
 */
#include <gtest/gtest.h>

#include <set>

#include "editor/EditorFixture.h"
#include "localisation/Local.h"
#include "model/RandomChoices.h"
#include "platform/engine/RectTransform.h"
#include "platform/services/FileStore.h"

using editortest::EditorFixture;

namespace {

// Five layers of ten parts each, half of them unlocked (counter 5).
class EditorTest : public EditorFixture {
  protected:
    // The order matters: the asset files are written before Install() indexes them, and the file
    // store, unlock counters and panels are in place before MakeEditor, whose first frame runs the
    // start-up.
    void SetUp() override {
        EditorFixture::SetUp();
        assets.Text("xml/avatar.xml",
                    "<parts>"
                    "<l file='background' z='0'/>"
                    "<l file='face' z='10' tag='skin' colorize='true'/>"
                    "<l file='ears' z='11' tag='skin'/>"
                    "<l file='eyes' z='20'/>"
                    "<l file='glasses' z='30' nullable='true'/>"
                    "</parts>");
        for (const char* t : {"background", "face", "ears", "eyes", "glasses"}) assets.Parts(t, 10);
        assets.Text("Localization/strings-en.xml",
                    "<resources><string name='imagefailed'>Unusable picture</string></resources>");
        Install();
        files = std::make_unique<engine::FileStore>(data.path() / "data");
        engine::Platform::Get().files = files.get();
        Local::ResetInstance();
        for (const char* t : {"background", "face", "ears", "eyes", "glasses"})
            settings->SetInt(std::string("unlocks-") + t, 5);
        menu = engine.CreateRoot("menu");
        unlockPanel = engine.CreateRoot("unlock");
        // Starts hidden, so a panel found active later was opened by a locked part.
        unlockPanel->SetActive(false);
        // The panels are assigned in the configure callback because MakeEditor calls it before the
        // first frame.
        layers = MakeEditor([this](Layers& l) {
            l.menuPanel = menu;
            l.UnlockPanel = unlockPanel;
        });
    }

    // Local is a shared instance, so it is dropped here as well as in SetUp, and this test's texts
    // do not reach the next one.
    void TearDown() override {
        Local::ResetInstance();
        EditorFixture::TearDown();
    }

    // The result of Find is dereferenced unchecked, so pass only titles from the catalogue above.
    Layer& L(const std::string& title) { return *layers->layersDictionary.Find(title); }
    // The background's entry in the automatic save.
    std::string SavedBackground() const {
        // A missing file reads as empty text and so gives "none", the same answer as a save
        // without a background entry.
        const std::string text = files->ReadText("autoSave.avatar").value_or("");
        // Must match the writer's spacing exactly, since the entry is found by plain text search
        // and not by parsing.
        const std::string start = "{\"title\" : \"background\", \"parts\" : [";
        const size_t at = text.find(start);
        if (at == std::string::npos) return "none";
        // Cuts out what stands between the brackets. With the entry at 0, start is 36 characters
        // long; for a single digit the bracket closes at 37, so the length is 37 - 0 - 36 = 1.
        return text.substr(at + start.size(), text.find(']', at) - at - start.size());
    }

    // The platform holds only a raw pointer to this store, so it has to outlive every save the
    // editor makes.
    std::unique_ptr<engine::FileStore> files;
    Layers* layers = nullptr;
    engine::GameObject* menu = nullptr;
    engine::GameObject* unlockPanel = nullptr;
};

// A tap on a grid cell and its outcome. On the background, cell 0 is the picker and cell n stands
// for part n - 1; on other layers the cell is the part number.
struct CellCase {
    const char* layer;
    int32_t cell;
    int32_t selected;  // the part selected afterwards, or -1 when the unlock panel opened
};

// With a counter of 5, parts 0 to 4 can be chosen. Eyes cell 5 is part 5 and locked, while
// background cell 5 is part 4 and still free; its first locked cell is 6.
TEST_F(EditorTest, ChangePartChecksTheUnlockCounter) {
    const CellCase cases[] = {
        {"eyes", 0, 0},       {"eyes", 4, 4},       {"eyes", 5, -1},       {"eyes", 9, -1},
        {"background", 1, 0}, {"background", 5, 4}, {"background", 6, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " cell " + std::to_string(c.cell));
        unlockPanel->SetActive(false);
        layers->changeLayer(c.layer);
        // No case expects part 2, so finding it afterwards proves that the choice was refused.
        L(c.layer).SetPart(2);
        layers->ChangePart(c.cell);
        EXPECT_EQ(unlockPanel->activeSelf(), c.selected < 0);
        EXPECT_EQ(L(c.layer).GetCurrentParts(), Parts({c.selected < 0 ? 2 : c.selected}));
    }
    // The table leaves out the background's cell 0, so nothing may have asked for a picture yet.
    EXPECT_EQ(share.picks, 0);
    unlockPanel->SetActive(false);
    layers->changeLayer("background");
    layers->ChangePart(0);  // the picker cell
    EXPECT_EQ(share.picks, 1);
    EXPECT_FALSE(unlockPanel->activeSelf());
}

TEST_F(EditorTest, CustomBackgroundFromThePicker) {
    layers->changeLayer("background");
    L("background").SetPart(3);
    // Part 3 sits in cell 4, one further on because of the picker cell.
    EXPECT_TRUE(layers->IsSelectedPart(4));
    EXPECT_FALSE(layers->IsSelectedPart(0));

    layers->ChangePart(0);
    // Neither square nor of the target size, so both dimensions must change for the checks below
    // to pass.
    auto picture = std::make_shared<engine::Texture2D>(300, 200);
    share.Answer("", picture);
    EXPECT_EQ(L("background").GetCurrentParts(), Parts({Layer::kCustomImage}));
    const auto& shown = L("background").GetCustomImage()->texture();
    EXPECT_EQ(shown->width(), Layers::kBackgroundSide);
    EXPECT_EQ(shown->height(), Layers::kBackgroundSide);
    EXPECT_EQ(picture->width(), 300);  // the picked picture itself is left as it was
    // Eleven cells: the picker and ten parts. With a photo shown, the picker cell alone is marked.
    for (int32_t cell = 0; cell <= 10; ++cell) EXPECT_EQ(layers->IsSelectedPart(cell), cell == 0) << cell;
    EXPECT_TRUE(share.toasts.empty());
    // The automatic save has the photo.
    EXPECT_EQ(SavedBackground(), "-2147483648");
    EXPECT_TRUE(files->Exists("autoSave_bg.bg"));

    // Choosing a packaged background afterwards takes its place again.
    layers->ChangePart(2);
    EXPECT_EQ(L("background").GetCurrentParts(), Parts({1}));
    EXPECT_EQ(L("background").GetImage()->sprite->name, "background_1");
}

// One way a pick can fail, with the background it meets and whether the user is told.
struct PickCase {
    const char* name;
    const char* reason;
    int width;   // 0: no picture at all, -1: a picture without pixels
    bool photo;  // a photo is the background before the pick, else part 3
    bool toast;
};

// A cancelled pick, or a picture that cannot be used, leaves the background as
// it was, a photo chosen earlier included, and the automatic save keeps it.
TEST_F(EditorTest, ACancelledOrUnusablePickKeepsTheBackground) {
    // Cancelling stays silent, with or without a reason text; a picture that exists but cannot be
    // used brings a toast.
    const PickCase cases[] = {
        {"cancel without a reason", "", 0, false, false},
        {"cancel with a reason, over a photo", "Cancelled by the user", 0, true, false},
        {"picture over the limits", "picture is 40000 x 40000 pixels", 0, false, true},
        {"empty picture, over a photo", "", -1, true, true},
    };
    auto photo = std::make_shared<engine::Texture2D>(1024, 1024);
    photo->name = "photo";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        share.toasts.clear();
        layers->changeLayer("background");
        L("background").SetPart(3);
        if (c.photo) {
            ASSERT_TRUE(L("background").SetCustomImage(photo));
        }
        const std::vector<int32_t> before = L("background").GetCurrentParts();
        // Kept to compare the sprite itself, since the part number is the same for any photo.
        const engine::SpritePtr shown = L("background").GetImage()->sprite;
        layers->ChangePart(0);
        // A width of 0 answers with a null picture, -1 with a texture of 0 x 0, which is not null
        // but has nothing to show.
        share.Answer(c.reason, c.width < 0 ? std::make_shared<engine::Texture2D>(0, 0) : nullptr);
        EXPECT_EQ(L("background").GetCurrentParts(), before);
        EXPECT_EQ(L("background").GetImage()->sprite, shown);
        EXPECT_EQ(SavedBackground(), c.photo ? "-2147483648" : "3");
        // Not checked the other way round, because the picture file of an earlier case may still
        // be in the folder.
        if (c.photo) {
            EXPECT_TRUE(files->Exists("autoSave_bg.bg"));
        }
        EXPECT_EQ(share.toasts.size(), c.toast ? 1u : 0u);
        if (c.toast) {
            EXPECT_EQ(share.toasts[0], "Unusable picture");
        }
    }
}

TEST_F(EditorTest, AMissingTextCostsOnlyTheMessage) {
    std::filesystem::remove(assets.path() / "Localization" / "strings-en.xml");
    Install();  // index the folder again without the table
    layers->changeLayer("background");
    L("background").SetPart(3);
    // Calls the picker's answer directly with a failure that would normally show the imagefailed
    // toast.
    layers->CustomBackgroundSelected("decoding failed", nullptr);
    EXPECT_EQ(L("background").GetCurrentParts(), Parts({3}));
    EXPECT_TRUE(share.toasts.empty());
    EXPECT_TRUE(engine::Debug::Contains("No text for imagefailed"));
}

TEST_F(EditorTest, APickAnsweredAfterTheEditorClosedIsIgnored) {
    layers->changeLayer("background");
    layers->ChangePart(0);
    engine::Destroy(editor);
    // Lets the destruction take effect before the answer arrives; from here on layers and editor
    // point to freed objects.
    engine.Frame(0.01f);
    const std::string saved = SavedBackground();  // the closing editor's own save
    ASSERT_FALSE(saved.empty());
    share.Answer("", std::make_shared<engine::Texture2D>(8, 8));  // must not touch the freed editor
    // The late picture reaches neither the save nor the screen.
    EXPECT_EQ(SavedBackground(), saved);
    EXPECT_FALSE(files->Exists("autoSave_bg.bg"));
    EXPECT_TRUE(share.toasts.empty());
}

TEST_F(EditorTest, ColoursReachEveryLayerOfTheirKey) {
    const engine::Color red{1, 0, 0, 1};
    layers->changeColor(red);  // no palette opened yet: nothing happens
    EXPECT_EQ(L("face").GetImage()->color, engine::Color::white());

    // The one-argument changeColor takes its key from PaletteTag. The ears have no colorize of
    // their own but share the tag, so they change with the face.
    layers->PaletteTag = "skin";
    layers->changeColor(red);
    EXPECT_EQ(L("face").GetImage()->color, red);
    EXPECT_EQ(L("ears").GetImage()->color, red);
    EXPECT_EQ(L("eyes").GetImage()->color, engine::Color::white());
}

TEST_F(EditorTest, RandomAvatars) {
    engine.random().Seed(7);
    // Starts from a photo, so the check after the loop also shows that a random avatar replaces
    // it.
    L("background").SetCustomImage(std::make_shared<engine::Texture2D>(4, 4));
    std::set<int32_t> backgrounds;
    int glassesEmpty = 0, glassesShown = 0, locked = 0, coloured = 0;
    for (int i = 0; i < 60; ++i) {
        menu->SetActive(true);
        layers->RandomAvatar();
        EXPECT_FALSE(menu->activeSelf());
        for (const Layer& layer : layers->layersDictionary) {
            const auto parts = layer.GetCurrentParts();
            for (int32_t n : parts) {
                EXPECT_GE(n, 0) << layer.GetTitle();
                EXPECT_LT(n, 10) << layer.GetTitle();
                // Parts 5 to 9 lie beyond the unlock counter of 5.
                locked += n >= 5;
            }
            if (layer.GetTitle() == "glasses") (parts.empty() ? glassesEmpty : glassesShown)++;
            // at(0) throws on an empty list, so this also demands that the background, which is
            // not nullable, has a part after each draw.
            if (layer.GetTitle() == "background") backgrounds.insert(parts.at(0));
        }
        // One tag, one colour: the face and the ears carry the same draw.
        EXPECT_EQ(L("face").GetImage()->color, L("ears").GetImage()->color);
        EXPECT_EQ(L("face").GetImage()->color.a, 1);
        coloured += L("face").GetImage()->color != engine::Color::white();
        // No layer that takes colours carries the eyes' tag.
        EXPECT_EQ(L("eyes").GetImage()->color, engine::Color::white());
    }
    EXPECT_FALSE(backgrounds.count(Layer::kCustomImage));
    // The thresholds are loose on purpose: 60 draws from ten backgrounds, and glasses that must be
    // both on and off more than ten times.
    EXPECT_GT(backgrounds.size(), 5u);
    EXPECT_EQ(coloured, 60);
    EXPECT_GT(locked, 0);  // the lock state is not consulted
    EXPECT_GT(glassesEmpty, 10);
    EXPECT_GT(glassesShown, 10);
}

TEST_F(EditorTest, RandomKeepsTheLayersLockedInTheSettings) {
    const engine::Color tone{0.7f, 0.5f, 0.4f, 1};
    L("face").SetPart(4);
    layers->changeColor("skin", tone);
    RandomChoices::SetLocked("face", true);
    EXPECT_EQ(settings->GetInt("randomLock-face"), 1);
    std::set<int32_t> eyes;
    for (int i = 0; i < 20; ++i) {
        layers->RandomAvatar();
        EXPECT_EQ(L("face").GetCurrentParts(), Parts({4}));
        EXPECT_EQ(L("face").GetImage()->color, tone);
        EXPECT_EQ(L("ears").GetImage()->color, tone) << "the ears keep the locked face's colour, its tag's";
        eyes.insert(L("eyes").GetCurrentParts().at(0));
    }
    // The unlocked eyes must still vary, or a Random that did nothing would pass the checks above.
    EXPECT_GT(eyes.size(), 3u);
    // Undo puts back what a Random replaced; the lock itself is no step.
    layers->Undo();
    RandomChoices::SetLocked("face", false);
    // Unlocking removes the key instead of storing 0.
    EXPECT_FALSE(settings->HasKey("randomLock-face"));
    layers->RandomAvatar();
    EXPECT_NE(L("face").GetImage()->color, tone);
}

TEST_F(EditorTest, ClearResetAndUnlock) {
    const engine::Color red{1, 0, 0, 1};
    L("face").SetPart(4);
    L("glasses").SetPart(2);
    layers->changeColor("skin", red);
    // Clearing keeps the part of a layer that cannot be empty, takes off the nullable glasses and
    // turns colours back to white.
    layers->ClearAvatar();
    EXPECT_EQ(L("face").GetCurrentParts(), Parts({4}));
    EXPECT_EQ(L("face").GetImage()->color, engine::Color::white());
    EXPECT_TRUE(L("glasses").GetCurrentParts().empty());

    L("eyes").SetPart(3);
    layers->changeLayer("face");
    menu->SetActive(true);
    // Acts on the current layer only: the face returns to part 0 while the eyes keep part 3 until
    // ResetAvatar.
    layers->ResetLayer();
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_EQ(L("face").GetCurrentParts(), Parts({0}));
    EXPECT_EQ(L("eyes").GetCurrentParts(), Parts({3}));
    layers->ResetAvatar();
    EXPECT_EQ(L("eyes").GetCurrentParts(), Parts({0}));

    layers->UnlockAll();
    // A second Settings object on the same path sees only what has reached the disk, not the
    // values held in memory.
    engine::Settings reread(settings->path());  // stored on disk at once
    for (const Layer& layer : layers->layersDictionary)
        EXPECT_EQ(reread.GetInt("unlocks-" + layer.GetTitle()), 10) << layer.GetTitle();
    layers->changeLayer("eyes");
    // Part 9 was beyond the old counter of 5; with the counter at 10 it is chosen.
    layers->ChangePart(9);
    EXPECT_EQ(L("eyes").GetCurrentParts(), Parts({9}));
}

TEST_F(EditorTest, ProgressOverlay) {
    auto* exporter = engine.CreateRoot("exporter");
    auto* bar = exporter->CreateChild("bar");
    layers->exporter = exporter;
    layers->TransformProgressBar = &bar->transform();
    // Progress is a fraction that becomes the bar's horizontal scale; reaching 1 hides the
    // overlay.
    layers->UpdateProgress(0.5f);
    EXPECT_TRUE(exporter->activeSelf());
    EXPECT_EQ(bar->transform().localScale, engine::Vector3(0.5f, 1, 1));
    layers->UpdateProgress(1);
    EXPECT_FALSE(exporter->activeSelf());
}

TEST(BannerHeightTest, FollowsDensityAndHeight) {
    struct Case {
        float dpi;
        int height;
        int pixels;
    };
    // The cases fit a density of dpi / 160 rounded to a whole number, halves to even, and a banner
    // of 35, 55 or 99 units by the height in those units. For 420 dpi, 2.625 rounds to 3, 2280 / 3
    // is 760, and 99 * 3 gives 297. A dpi of 0 gives no banner.
    const Case cases[] = {{160, 480, 55},   {160, 800, 99},   {240, 800, 70},
                          {320, 1280, 110}, {480, 1920, 165}, {420, 2280, 297},
                          {480, 1080, 105}, {0, 1920, 0},     {400, 800, 70}};  // 2.5 rounds to 2
    for (const auto& c : cases)
        EXPECT_EQ(Layers::CalculateBannerHeight(c.dpi, c.height), c.pixels) << c.dpi << " dpi, " << c.height;
}

TEST(EditorWithoutCatalogueTest, AnswersSafely) {
    engine::Debug::SetEcho(false);
    // Built directly, without a game object or a frame, so the start-up never runs and there is no
    // catalogue or current layer.
    Layers layers;
    EXPECT_FALSE(layers.IsSelectedPart(0));
    layers.ChangePart(3);
    layers.changeColor(engine::Color::black());
    // The echo switch is static, so it is turned back on for the tests that follow.
    engine::Debug::SetEcho(true);
}

// A background that may be empty: a failed pick leaves part 0 shown, never
// toggled off, and a background with nothing to show gets part 0.
TEST_F(EditorFixture, FailedPickOnAnOptionalBackgroundKeepsPartZero) {
    assets.Text("xml/avatar.xml", "<parts><l file='background' nullable='true'/></parts>");
    assets.Parts("background", 3);
    Install();
    Layers* layers = MakeEditor();
    Layer& background = *layers->layersDictionary.Find("background");
    background.SetPart(0);
    layers->CustomBackgroundSelected("", nullptr);
    EXPECT_EQ(background.GetCurrentParts(), Parts({0}));
    // The part number alone would not show that something is drawn, so the images are counted too.
    EXPECT_EQ(background.GetImages().size(), 1u);

    // Setting the part already shown on a nullable layer removes it.
    background.SetPart(0);  // taken off: nothing shows
    ASSERT_TRUE(background.GetImages().empty());
    layers->CustomBackgroundSelected("", nullptr);
    EXPECT_EQ(background.GetCurrentParts(), Parts({0}));
    EXPECT_EQ(background.GetImages().size(), 1u);
}

}  // namespace
