// Every caption of every screen in every language fits its rectangle: at its
// own size or smaller, never cut short and never broken inside a word; and the
// sharing plugin's own dialogs fit theirs, in reading order in Arabic.
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "EditorScreen.h"
#include "app/PluginTexts.h"
#include "files/SlotsUnlocker.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/DesktopShare.h"
#include "unlock/MemoryGameController.h"
#include "unlock/UnlockController.h"

namespace {

using screentest::EditorScreen;

constexpr std::array<const char*, 23> kCodes = {"ar", "bg", "by", "cs", "de", "el", "en", "es",
                                                "fi", "fr", "hu", "it", "ja", "ko", "nl", "pl",
                                                "pt", "ro", "ru", "sk", "sv", "th", "ua"};

// Every label under the roots, shown or not: panels that open later count too.
std::vector<engine::Text*> Labels(const engine::Engine& engine) {
    std::vector<engine::Text*> labels;
    for (const auto& root : engine.roots()) root->GetComponentsInChildren(labels);
    return labels;
}

void ExpectLabelsFit(const engine::Engine& engine, const std::string& where) {
    for (const engine::Text* label : Labels(engine)) {
        if (label->text.empty() || label->gameObject()->isDestroyed()) continue;
        const engine::TextFit fit = label->Fit();
        const std::string what = where + " " + label->gameObject()->name + " \"" + label->text + "\"";
        EXPECT_TRUE(fit.fits) << what << ": " << fit.width << " x " << fit.height << " in "
                              << label->rectTransform().WorldRect().width << " x "
                              << label->rectTransform().WorldRect().height;
        EXPECT_FALSE(fit.ellipsized) << what << " is cut short";
        EXPECT_FALSE(fit.brokeWord) << what << " breaks inside a word";
    }
}

// The captions that the code words while the app runs, each in every wording it can take.
void ExpectChangingCaptionsFit(const EditorScreen& editor, const std::string& where) {
    const EditorScene& scene = editor.scene;
    const struct {
        engine::Text* label;
        std::vector<Keys> keys;
    } captions[] = {
        {scene.unlockController->ButtonText, {Keys::unlockall, Keys::unlocknew}},
        {scene.unlockController->UnlockText, {Keys::unlockads, Keys::unlockgame}},
        {scene.slotsUnlocker->MoreSlotsText, {Keys::getmoreslots, Keys::getmoreslotslocked}},
    };
    for (const auto& caption : captions)
        for (Keys key : caption.keys) {
            caption.label->text = Local::getInstance().getText(key);
            const engine::TextFit fit = caption.label->Fit();
            const std::string what =
                where + " " + std::string(KeyName(key)) + " \"" + caption.label->text + "\"";
            EXPECT_TRUE(fit.fits) << what;
            EXPECT_FALSE(fit.ellipsized) << what << " is cut short";
            EXPECT_FALSE(fit.brokeWord) << what << " breaks inside a word";
        }
}

TEST(CaptionFit, EveryCaptionFitsInEveryLanguageAndOrientation) {
    // A phone both ways up, the smallest square, and the narrowest browser beside the avatar.
    const std::vector<std::pair<int, int>> sizes = {{1080, 1920}, {1920, 1080}, {480, 480}, {1056, 480}};
    EditorScreen editor(1080, 1920);
    for (const char* code : kCodes) {
        editor.Relocalise(code);
        for (auto [width, height] : sizes) {
            editor.Resize(width, height);
            const std::string where =
                std::string(code) + " " + std::to_string(width) + "x" + std::to_string(height);
            ExpectChangingCaptionsFit(editor, where);
            ExpectLabelsFit(editor.engine, where);
        }
    }
}

class DialogFit : public ::testing::Test {
  protected:
    DialogFit() : editor(540, 960) {}
    EditorScreen editor;  // the packaged tables and the text renderer
};

TEST_F(DialogFit, ThePluginsDialogsFitInEveryLanguage) {
    engine::Engine engine;
    engine.screenWidth = 540;
    engine.screenHeight = 960;
    engine.SetTextRasterizer(&screentest::SharedText());
    engine.CreateRoot("Screen")->AddComponent<engine::Canvas>();
    testsupport::TempDir dir("dialogs");
    engine::DesktopShare share(engine, dir.path());
    share.chooserCommand.clear();
    share.copyToClipboard = [](const std::string&) { return true; };
    const std::filesystem::path file = dir.path() / "Avatar Maker" / "shared-avatar.png";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "png";

    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        editor.Relocalise(code);
        share.SetTexts(ShareTextsFromTables());
        const std::string addtext = engine::ShareTexts::Format(Local::getInstance().getText(Keys::addtext),
                                                               "https://example.org/store/avatar-maker");

        // The share sheet, the chooser's prompt, and the alert after a gallery save.
        share.ShareFile(addtext, file.string(), {}, {0, 0}, [](bool) {});
        engine.Frame(1 / 60.0f);
        ASSERT_TRUE(share.dialogShown());
        ExpectLabelsFit(engine, std::string(code) + " share sheet");
        EXPECT_EQ(share.dialogTitle(), Local::getInstance().getText(Keys::sharetitle));
        share.PressDialogButton();

        share.PickImage(1, {0, 0}, [](const std::string&, engine::TexturePtr) {});
        engine.Frame(1 / 60.0f);
        ExpectLabelsFit(engine, std::string(code) + " chooser prompt");
        EXPECT_EQ(share.dialogMessage(), Local::getInstance().getText(Keys::droppicture));
        share.PressDialogButton();
        engine.Frame(1 / 60.0f);

        engine::Texture2D picture(4, 4);
        share.SaveToGallery(picture, [&](bool saved) {
            share.ShowAlert(Local::getInstance().getText(Keys::avatarsaved),
                            Local::getInstance().getText(Keys::saved), "OK", nullptr);
            EXPECT_TRUE(saved);
        });
        engine.Frame(1 / 60.0f);
        engine.Frame(1 / 60.0f);
        ASSERT_EQ(share.dialogSecondButton(), Local::getInstance().getText(Keys::openfolder));
        ExpectLabelsFit(engine, std::string(code) + " gallery alert");

        // The title above the message, both inside the panel; in Arabic the
        // first button is on the left, where a right-to-left reader ends.
        const engine::Rect panel = engine.FindObject("DialogPanel")->transform().WorldRect();
        const engine::Rect title = engine.FindObject("DialogTitle")->transform().WorldRect();
        const engine::Rect message = engine.FindObject("DialogMessage")->transform().WorldRect();
        EXPECT_GE(title.yMin(), message.yMax() - 0.5f) << "the title overlaps the message";
        EXPECT_LE(title.yMax(), panel.yMax());
        EXPECT_GE(message.yMin(), panel.yMin());
        const float first = engine.FindObject("DialogButton")->transform().WorldRect().center().x;
        const float second = engine.FindObject("DialogSecondButton")->transform().WorldRect().center().x;
        EXPECT_EQ(first < second, std::string(code) == "ar");
        share.PressDialogButton();
        engine.Frame(1 / 60.0f);
    }
    engine.Clear();
}

}  // namespace
