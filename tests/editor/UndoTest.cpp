// Undo and redo in the editor: every operation the user can make is one step,
// and undoing it gives back the very avatar file the avatar gave before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/AvatarCode.h"
#include "files/AvatarFile.h"
#include "files/DesktopAvatarFiles.h"
#include "files/FilesFixture.h"
#include "platform/engine/Random.h"

using filestest::FilesTest;
using filestest::ReadText;

namespace {

namespace fs = std::filesystem;

const engine::Color kRed(1, 0, 0, 1);

// Optional layers of every kind: a multiselect one that takes colours, brows
// that follow its colour, eyes with a colour of their own, glasses, and a hat
// drawn by two child layers.
const char* const kCatalogue =
    "<parts>"
    "<l file='background' z='0'/>"
    "<l file='hair' z='30' multiselect='true' colorize='true'/>"
    "<l file='brows' z='20' tag='hair' nullable='true'/>"
    "<l file='eyes' z='25' colorize='true' nullable='true'/>"
    "<l file='glasses' z='40' nullable='true'/>"
    "<l file='hat' z='50' nullable='true'><l file='hatback' z='5'/><l file='hatfront' z='55'/></l>"
    "</parts>";

// Red runs from 0 to 1 across x and green across y, while the shade fills the blue channel, 40
// giving about 0.16. Two shades therefore give pictures that differ in every pixel, which lets a
// test tell one custom background from another.
engine::TexturePtr Picture(uint8_t shade) {
    auto texture = std::make_shared<engine::Texture2D>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            texture->SetPixel(x, y, engine::Color(x / 31.0f, y / 31.0f, shade / 255.0f, 1));
    texture->Apply();
    return texture;
}

// The avatar file and the background picture a save writes.
struct Files {
    std::string document;
    std::string picture;  // empty unless the document names one
    // Compares both strings, so a change that alters nothing but the picture's bytes still counts
    // as a difference.
    bool operator==(const Files&) const = default;
    // GoogleTest finds this by argument-dependent lookup when a comparison fails. It prints the
    // picture's size because the bytes themselves would be unreadable.
    friend void PrintTo(const Files& f, std::ostream* os) {
        *os << f.document << "\n(and " << f.picture.size() << " bytes of background picture)";
    }
};

// Judges the editor's state by what a save writes to disk, read back as text, so two states are
// equal when their files are.
class UndoTest : public FilesTest {
  protected:
    // The catalogue and eight parts for every layer, the hat's two child layers included, are in
    // place before Start. The file component sits on the editor's own object and is pointed at the
    // same Layers that the tests drive.
    Layers* StartEditor() {
        assets.Text("xml/avatar.xml", kCatalogue);
        for (const char* t : {"background", "hair", "brows", "eyes", "glasses", "hat", "hatback", "hatfront"})
            assets.Parts(t, 8);
        Layers* layers = Start();
        files = scene->editor->AddComponent<DesktopAvatarFiles>();
        files->editor = layers;
        return layers;
    }
    // Each call overwrites the same "compare" files, so the result must be copied into strings
    // before the next save. The check is EXPECT_TRUE because an ASSERT cannot be used in a
    // function that returns a value.
    Files Saved() {
        EXPECT_TRUE(AvatarFile::SaveAvatar(editor(), "compare"));
        Files f{ReadText(DataFile("compare.avatar")), {}};
        // The picture is read when the document holds this number and not merely when the file
        // exists, since an earlier save may have left one behind.
        if (f.document.find("-2147483648") != std::string::npos)
            f.picture = ReadText(DataFile("compare_bg.bg"));
        return f;
    }
    // An avatar with something on every layer, recorded as a step of its own.
    void Prepare(bool customBackground) {
        Layer& hair = L("hair");
        // Hair is multiselect, so parts 2 and 5 are both chosen. The layer gets red and part 5 a
        // blue of its own, which leaves "hair_2" without a key for a later operation to add.
        hair.SetPart(2);
        hair.SetPart(5);
        editor().changeColor("hair", kRed);
        editor().changeColor("hair_5", engine::Color(0, 0, 1, 1));
        L("eyes").SetPart(1);
        editor().changeColor("eyes", engine::Color(0, 0.5f, 0, 1));
        L("glasses").SetPart(1);
        L("hat").SetPart(3);
        L("brows").SetPart(0);
        if (customBackground) editor().CustomBackgroundSelected("", Picture(40));
        // Closes all the direct calls above into a single step, which the tests rely on when they
        // count undos.
        editor().RecordChange();
    }

    DesktopAvatarFiles* files = nullptr;
};

struct Operation {
    const char* name;
    bool customBackground;
    std::function<void(Layers&, engine::Engine&, DesktopAvatarFiles&)> act;
    // Acts at once, so its toast offers the undo (which the test takes instead of Undo).
    bool offersUndo = false;
};

TEST_F(UndoTest, EveryOperationIsOneStepAndUndoGivesBackTheSameFile) {
    const fs::path elsewhere = data.path() / "elsewhere.avatar";
    std::string startCode;
    const Operation operations[] = {
        {"a part chosen", false,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.changeLayer("eyes");
             l.ChangePart(3);
         }},
        {"a part taken off", false,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.changeLayer("glasses");
             l.ChangePart(1);
         }},
        {"a part of a layer with children", false,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.changeLayer("hat");
             l.ChangePart(2);
         }},
        {"a drag across the colour picker", false,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.PaletteTag = "hair";
             for (int i = 0; i <= 40; ++i) l.changeColor(engine::Color(i / 40.0f, 0.3f, 1 - i / 40.0f, 1));
             l.EndColorChange();
         }},
        {"the colour of one part of several", false,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.PaletteTag = "hair_2";  // a key the layer did not have before
             l.changeColor(engine::Color(0.2f, 0.9f, 0.4f, 1));
             l.EndColorChange();
         }},
        {"a random avatar", false,
         [](Layers& l, engine::Engine& e, DesktopAvatarFiles&) {
             e.random().Seed(7);
             l.RandomAvatar();
         }},
        {"a random avatar over the user's picture", true,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) { l.RandomAvatar(); }},
        {"clear layer", false,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.changeLayer("hair");
             l.ResetLayer();
         },
         true},
        {"clear all", true, [](Layers& l, engine::Engine&, DesktopAvatarFiles&) { l.ResetAvatar(); }, true},
        {"a custom background", false,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.CustomBackgroundSelected("", Picture(200));
         }},
        {"another custom background", true,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.CustomBackgroundSelected("", Picture(120));
         }},
        {"a packaged background over the user's picture", true,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) {
             l.changeLayer("background");
             l.ChangePart(2);
         }},
        {"a slot loaded", true,
         [](Layers& l, engine::Engine&, DesktopAvatarFiles&) { l.LoadAvatar(true, "slot1"); }, true},
        {"an avatar file opened", false,
         [&elsewhere](Layers&, engine::Engine&, DesktopAvatarFiles& f) {
             EXPECT_TRUE(f.OpenFile(elsewhere));
         },
         true},
        {"an avatar code pasted", true,
         [&startCode](Layers&, engine::Engine&, DesktopAvatarFiles& f) {
             EXPECT_TRUE(f.PasteCode(startCode));
         },
         true},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        TearDown();
        SetUp();
        StartEditor();
        // What the loads of the table load: the avatar the editor started with.
        ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), "slot1"));
        ASSERT_TRUE(AvatarFile::SaveAvatarFile(editor(), elsewhere, nullptr));
        startCode = AvatarCode::Encode(editor());
        Prepare(op.customBackground);
        const size_t steps = editor().CanUndo() ? 1 : 0;
        ASSERT_EQ(steps, 1u);

        const Files before = Saved();
        share.actionLabels.clear();
        share.toastAction = nullptr;
        op.act(editor(), engine, *files);
        const Files after = Saved();
        ASSERT_NE(after, before) << "the operation changed nothing";

        EXPECT_EQ(share.actionLabels.size(), op.offersUndo ? 1u : 0u);
        if (op.offersUndo && share.toastAction)
            share.toastAction();
        else
            editor().Undo();
        EXPECT_EQ(Saved(), before) << "undo";
        editor().Redo();
        EXPECT_EQ(Saved(), after) << "redo";
        editor().Undo();
        editor().Undo();
        EXPECT_FALSE(editor().CanUndo()) << "the operation took more than one step";
        EXPECT_TRUE(editor().CanRedo());
    }
}

TEST_F(UndoTest, AnOfferToUndoIsForItsOwnStepOnly) {
    StartEditor();
    Prepare(false);
    // Clearing what is clear already is no step: nothing to offer.
    editor().ResetAvatar();
    share.actionLabels.clear();
    editor().ResetAvatar();
    EXPECT_TRUE(share.actionLabels.empty());

    Prepare(false);
    editor().ResetAvatar();
    ASSERT_EQ(share.actionLabels.size(), 1u);
    const std::function<void()> offer = share.toastAction;
    // Another change since: the old offer would undo that one instead, so it does nothing.
    editor().changeLayer("eyes");
    editor().ChangePart(3);
    const Files changed = Saved();
    offer();
    EXPECT_EQ(Saved(), changed);
}

TEST_F(UndoTest, UndoRestoresWhatTheFileDoesNotShowAndWhatTheScreenShows) {
    StartEditor();
    Prepare(false);
    // The random avatar marks the optional layers it considered; undone, the
    // marks go too, or the next save would list an empty glasses layer.
    auto colours = [&] {
        // Gathers the colours of the images on screen, in the order of loadedParts, which the
        // saved file cannot vouch for.
        std::vector<engine::Color> all;
        for (const Layer* leaf : editor().loadedParts)
            for (const engine::Color& c : leaf->GetImageColors()) all.push_back(c);
        return all;
    };
    const std::vector<engine::Color> shown = colours();
    std::vector<bool> flags;
    for (const Layer& layer : editor().layersDictionary) flags.push_back(layer.GetVisibleFlag());
    engine.random().Seed(3);
    editor().RandomAvatar();
    editor().Undo();
    std::vector<bool> after;
    for (const Layer& layer : editor().layersDictionary) after.push_back(layer.GetVisibleFlag());
    EXPECT_EQ(after, flags);
    EXPECT_EQ(colours(), shown);
}

TEST_F(UndoTest, ButtonsFollowTheHistoryAndNothingIsUndoneDuringAnExport) {
    StartEditor();
    int changes = 0;
    editor().onHistoryChanged.AddListener([&] { ++changes; });
    EXPECT_FALSE(editor().CanUndo());
    EXPECT_FALSE(editor().CanRedo());
    editor().changeLayer("eyes");
    editor().ChangePart(6);  // locked: the unlock panel, no change
    EXPECT_FALSE(editor().CanUndo());
    editor().ChangePart(2);
    EXPECT_TRUE(editor().CanUndo());
    // Asks for at least one notice, not an exact number, so extra notices do not fail the test.
    EXPECT_GT(changes, 0);

    editor().ExportAvatar();
    ASSERT_TRUE(scene->exporter->activeSelf());
    // A copy, so the comparison after the refused undo is with the parts as they were.
    const std::vector<int32_t> parts = L("eyes").GetCurrentParts();
    editor().Undo();
    EXPECT_EQ(L("eyes").GetCurrentParts(), parts);
    // The export's end reloads the avatar it saved, which is no step.
    for (int i = 0; i < 200 && share.gallery.empty(); ++i) Step();
    Step(3);
    EXPECT_TRUE(editor().CanUndo());
    EXPECT_FALSE(editor().CanRedo());
    // The export ends once the gallery save is finished and its alert is answered; the undo below
    // has to wait for that.
    share.FinishGallerySave();
    share.PressAlertButton();
    Step(2);
    editor().Undo();
    // Choosing part 2 was the one step, so a single undo leaves the eyes empty. A step recorded by
    // the export's reload would have been undone in its place.
    EXPECT_TRUE(L("eyes").GetCurrentParts().empty());
}

}  // namespace
