// The words an exported picture carries: what the description names, in
// three languages, that every visible change of the avatar shows in it, and
// that the export hands them on with the picture and the share text.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "files/AvatarDescription.h"
#include "files/TransparencyCapture.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using filestest::FilesTest;

class AvatarDescriptionTest : public FilesTest {
  protected:
    // The packaged catalogue with a known look: skin, hair and clothes in
    // colours of their own, black glasses, the first background.
    bool StartPackaged() {
        if (!StartOnPackagedData()) return false;
        editor().changeColor("skin", Color::FromBytes(0xFF, 0xE0, 0xBD));
        editor().changeColor("hair", Color::FromBytes(0x5A, 0x38, 0x25));
        editor().changeColor("clothes", Color::FromBytes(0x2F, 0x6F, 0xD0));
        L("glasses").SetPart(0);
        return true;
    }
    engine::png::PictureText Describe(bool withBackground = true) {
        return AvatarDescription::Describe(editor().layersDictionary, withBackground);
    }
};

TEST_F(AvatarDescriptionTest, NamesTheLayersShownAndTheirColoursInTheUsersLanguage) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    struct Case {
        const char* code;
        const char* title;
        const char* description;
    } cases[] = {
        {"en", "Avatar",
         "Avatar with peach skin, dark brown hair, blue clothes, black glasses and light pink background"},
        {"de", "Avatar",
         "Avatar mit Haut in Pfirsich, Haaren in Dunkelbraun, Kleidung in Blau, Brille in Schwarz und "
         "Hintergrund in Hellrosa"},
        {"ja", "アバター", "ピーチの肌、こげ茶の髪、青の服、黒のメガネと薄ピンクの背景のアバター"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Local::getInstance().initLocal(c.code);
        const engine::png::PictureText text = Describe();
        EXPECT_EQ(text.title, c.title);
        EXPECT_EQ(text.description, c.description);
        EXPECT_EQ(text.language, c.code);
    }
    // A transparent export has no background to speak of.
    Local::getInstance().initLocal("en");
    EXPECT_EQ(Describe(false).description,
              "Avatar with peach skin, dark brown hair, blue clothes and black glasses");
}

// A coloured layer is named with its colour whatever part it shows, also a
// hair style with nothing behind the head.
TEST_F(AvatarDescriptionTest, EveryHairStyleIsNamedWithItsColour) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    Local::getInstance().initLocal("en");
    for (int32_t n = 0; n < L("hair").Size(); ++n) {
        L("hair").SetPart(n);
        EXPECT_NE(Describe().description.find("dark brown hair"), std::string::npos) << "hair " << n;
    }
}

// Every change a viewer sees in the avatar's look reads differently.
TEST_F(AvatarDescriptionTest, EveryVisibleChangeChangesTheDescription) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    Local::getInstance().initLocal("en");
    const std::string base = Describe().description;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"skin colour", [&] { editor().changeColor("skin", Color::FromBytes(0x8D, 0x55, 0x24)); }},
        {"hair colour", [&] { editor().changeColor("hair", Color::FromBytes(0xE6, 0xC3, 0x6A)); }},
        {"clothes colour", [&] { editor().changeColor("clothes", Color::FromBytes(0xD3, 0x2F, 0x2F)); }},
        {"glasses off", [&] { L("glasses").Clear(); }},
        {"other glasses", [&] { L("glasses").SetPart(L("glasses").Size() - 1); }},
        {"a beard", [&] { L("beard").SetPart(0); }},
        {"earrings", [&] { L("earrings").SetPart(0); }},
        {"an accessory", [&] { L("accessories").SetPart(0); }},
        {"another background", [&] { L("background").SetPart(3); }},
    };
    std::set<std::string> seen = {base};
    for (const auto& [what, change] : changes) {
        ASSERT_TRUE(StartPackaged());
        change();
        const std::string changed = Describe().description;
        EXPECT_TRUE(seen.insert(changed).second) << what << " reads like another avatar: " << changed;
    }
}

TEST_F(AvatarDescriptionTest, ExportAndShareHandTheWordsOn) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    host->frameDt = 0.5f;
    const engine::png::PictureText expected = Describe();
    auto runToEnd = [&](size_t baseline) {
        for (int i = 0; i < 100000 && engine.runningTaskCount() > baseline; ++i) Step();
    };
    editor().ExportAvatar();
    runToEnd(0);
    ASSERT_EQ(share.galleryTexts.size(), 1u);
    EXPECT_EQ(share.galleryTexts[0].title, expected.title);
    EXPECT_EQ(share.galleryTexts[0].description, expected.description);
    share.FinishGallerySave();
    share.PressAlertButton();

    editor().ShareAvatar();
    runToEnd(0);
    ASSERT_EQ(share.shares, 1);
    EXPECT_NE(share.shareText.find(expected.description), std::string::npos) << share.shareText;
    // The shared file carries them too.
    const std::string bytes = filestest::ReadText(share.shareFile);
    EXPECT_NE(bytes.find("iTXt"), std::string::npos);
    EXPECT_NE(bytes.find(expected.description), std::string::npos);
}

}  // namespace
