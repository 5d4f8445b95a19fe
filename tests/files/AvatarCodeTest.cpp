// Avatar codes: short, URL-safe, loading the avatar they were made from, and
// refused whole when anything about them is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "FilesFixture.h"
#include "files/AvatarCode.h"
#include "files/AvatarFile.h"
#include "files/DesktopAvatarFiles.h"
#include "localisation/Local.h"
#include "platform/engine/Random.h"

namespace fs = std::filesystem;

namespace {

using filestest::FilesTest;

// Runs the editor with DesktopAvatarFiles attached, so a test can paste a code as the desktop app
// does and then compare selections, colours and toasts. Tests must call StartPackaged before they
// use files.
class AvatarCodeTest : public FilesTest {
  protected:
    // Returns false where the packaged data cannot be started, and the tests then skip. The
    // component is given its editor by hand before any paste.
    bool StartPackaged() {
        if (!StartOnPackagedData()) return false;
        files = scene->editor->AddComponent<DesktopAvatarFiles>();
        files->editor = &editor();
        return true;
    }
    // A copy keyed by layer title, so it still holds the old selection after the editor has moved
    // on to another avatar.
    std::map<std::string, std::vector<int32_t>> Selection() {
        std::map<std::string, std::vector<int32_t>> parts;
        for (const Layer& layer : editor().layersDictionary)
            parts[layer.GetTitle()] = layer.GetCurrentParts();
        return parts;
    }
    // A random avatar with up to four accessories, each in a colour of its own.
    void RandomWithAccessories(int i) {
        // The seed depends on i alone, so a failing round can be repeated from its trace number.
        engine.random().Seed(1000 + i);
        editor().RandomAvatar();
        Layer& accessories = L("accessories");
        const int count = i % 5;
        for (int k = 0; k < count; ++k) {
            const int part = engine::Random::Range(0, accessories.Size());
            // The same part can be drawn twice; the repeat is skipped, so an avatar may wear fewer
            // accessories than count.
            if (!accessories.IsSelected(part)) accessories.SetPart(part);
        }
        // Each accessory's colour is stored under its part number, as in accessories_7. Every
        // third i makes them half transparent, so alpha is tested too: i = 3 draws three times and
        // uses 0.5.
        for (int32_t part : accessories.GetCurrentParts())
            editor().changeColor("accessories_" + std::to_string(part),
                                 engine::Color(engine::Random::value(), engine::Random::value(),
                                               engine::Random::value(), i % 3 == 0 ? 0.5f : 1.0f));
    }
    std::string Text(Keys key) { return Local::getInstance().getText(key); }

    // Hides the fixture's own member of this name, through which other tests write text files.
    DesktopAvatarFiles* files = nullptr;
};

TEST_F(AvatarCodeTest, CodesAreShortAndLoadTheAvatarTheyWereMadeFrom) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    size_t longest = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        RandomWithAccessories(i);
        const std::string code = AvatarCode::Encode(editor());
        longest = std::max(longest, code.size());
        ASSERT_LT(code.size(), 200u) << code;
        // These are the 64 base64url characters, without the padding sign, so a code needs no
        // escaping in a link.
        ASSERT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << code;
        const auto parts = Selection();
        std::vector<std::pair<std::string, engine::Color>> colours;
        for (const Layer* leaf : editor().loadedParts)
            for (const auto& entry : leaf->GetColors()) colours.push_back(entry);

        // Somewhere else entirely, then the code.
        engine.random().Seed(5000 + i);
        editor().RandomAvatar();
        ASSERT_TRUE(files->PasteCode(code));
        EXPECT_EQ(Selection(), parts);
        EXPECT_EQ(AvatarCode::Encode(editor()), code) << "the pasted avatar gives its code back";
        for (const auto& [key, colour] : colours) {
            // The prefix is 12 characters long, so accessories_7 leaves 7 as the part number.
            if (key.rfind("accessories_", 0) == 0 &&
                !L("accessories").GetImageForPart(std::stoi(key.substr(12))))
                continue;  // a part not shown: its colour does not travel
            // Looked up afresh, because the paste may have changed which layers are loaded. The
            // assertion below stops the test before a null holder is read.
            const Layer* holder = nullptr;
            for (const Layer* leaf : editor().loadedParts)
                for (const auto& entry : leaf->GetColors())
                    if (entry.first == key) holder = leaf;
            ASSERT_TRUE(holder) << key;
            const engine::Color back = holder->GetColor(key);
            // The tolerance is one step of a 16-bit channel, about 0.000015. Rounding to 8 bits
            // can be off by about 0.002 and would fail.
            EXPECT_NEAR(back.r, colour.r, 1.0 / 65535) << key;
            EXPECT_NEAR(back.g, colour.g, 1.0 / 65535) << key;
            EXPECT_NEAR(back.b, colour.b, 1.0 / 65535) << key;
            EXPECT_NEAR(back.a, colour.a, 1.0 / 65535) << key;
        }
    }
    // At least one code must be fairly long, or the upper limit above would prove little.
    EXPECT_GT(longest, 60u);
}

TEST_F(AvatarCodeTest, DamagedCodesAreRefusedAndTheAvatarStays) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    RandomWithAccessories(3);
    const std::string code = AvatarCode::Encode(editor());
    engine.random().Seed(77);
    editor().RandomAvatar();
    // The whole document is kept as text, so a refused paste that changed any saved part or colour
    // would show.
    const std::string shown = AvatarFile::BuildDocument(editor());

    // Texts that are no code at all are told apart from damaged codes.
    for (const std::string& text :
         std::vector<std::string>{"", "hello world", "!!!!", "AAAA", "https://example.com/?c=" + code}) {
        SCOPED_TRACE(text);
        share.toasts.clear();
        EXPECT_FALSE(AvatarCode::LooksLikeCode(text));
        EXPECT_FALSE(files->PasteCode(text));
        EXPECT_EQ(AvatarFile::BuildDocument(editor()), shown);
        EXPECT_EQ(share.toasts, std::vector<std::string>{Text(Keys::codenone)});
    }
    std::vector<std::string> damaged = {code.substr(1), code + "A", code.substr(0, code.size() - 1)};
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    for (size_t at = 0; at < code.size(); ++at) {
        std::string one = code;
        // The shift runs from 1 to 63 and is never a multiple of 64, so the character always
        // changes: A becomes B at position 0 and _ at position 62.
        one[at] = alphabet[(alphabet.find(one[at]) + 1 + at % 63) % 64];
        damaged.push_back(one);
    }
    // Well-formed bytes with a right checksum but nonsense inside.
    const auto sound = AvatarCode::FromBase64Url(code);
    ASSERT_TRUE(sound && sound->size() > 3);
    // The version is current and the next two bytes come from the sound code, so the refusal has
    // to come from what follows them.
    std::vector<uint8_t> junk = {AvatarCode::kVersion, (*sound)[1], (*sound)[2], 200, 1, 2, 3};
    const uint32_t crc = AvatarCode::Crc32(junk.data(), junk.size());
    // The checksum goes last, highest byte first: 0x12345678 is appended as 12, 34, 56, 78. The
    // shift must be signed, since the loop ends at -8.
    for (int shift = 24; shift >= 0; shift -= 8) junk.push_back(static_cast<uint8_t>(crc >> shift));
    damaged.push_back(AvatarCode::Base64Url(junk));

    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        share.toasts.clear();
        // Holds even with the first character missing or changed, so this check must stay looser
        // than decoding.
        EXPECT_TRUE(AvatarCode::LooksLikeCode(text)) << "the menu offers to paste it";
        EXPECT_FALSE(files->PasteCode(text));
        EXPECT_EQ(AvatarFile::BuildDocument(editor()), shown) << "the avatar on screen stays";
        ASSERT_EQ(share.toasts.size(), 1u);
        EXPECT_EQ(share.toasts[0], Text(Keys::codedamaged));
    }
    // A sound code of another version of the app says so.
    std::vector<uint8_t> later = {AvatarCode::kVersion + 1, 0, 0, 0};
    const uint32_t laterCrc = AvatarCode::Crc32(later.data(), later.size());
    for (int shift = 24; shift >= 0; shift -= 8) later.push_back(static_cast<uint8_t>(laterCrc >> shift));
    share.toasts.clear();
    EXPECT_FALSE(files->PasteCode(AvatarCode::Base64Url(later)));
    EXPECT_EQ(share.toasts, std::vector<std::string>{Text(Keys::codeversion)});
    // Spaces and line breaks around a good code do not matter.
    EXPECT_TRUE(files->PasteCode("  " + code + "\n"));
}

TEST_F(AvatarCodeTest, ACodeForAnotherCatalogueIsRefused) {
    assets.Text("xml/avatar.xml",
                "<parts><l file='background' z='0'/><l file='hair' z='1' colorize='true'/></parts>");
    assets.Parts("background", 3);
    assets.Parts("hair", 3);
    Start();
    std::string why;
    const std::string code = AvatarCode::Encode(editor());
    // The code must first load in its own catalogue, so that the later refusal can only be due to
    // the change of catalogue.
    ASSERT_TRUE(AvatarCode::Decode(editor(), code, &why)) << why;
    // Restarts the fixture by hand to swap the catalogue within one test; the code survives as a
    // local string.
    TearDown();
    SetUp();
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    // Starts at a different value, so the last check passes only if Decode sets it.
    AvatarCode::Refusal refusal = AvatarCode::Refusal::Damaged;
    EXPECT_FALSE(AvatarCode::Decode(editor(), code, &why, &refusal));
    EXPECT_NE(why.find("another catalogue"), std::string::npos) << why;
    EXPECT_EQ(refusal, AvatarCode::Refusal::OtherCatalogue);
}

TEST_F(AvatarCodeTest, TheUsersPictureStaysWhereItIsShownAndGivesWayElsewhere) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    auto picture = std::make_shared<engine::Texture2D>(16, 16);
    editor().CustomBackgroundSelected("", picture);
    ASSERT_TRUE(L("background").IsSelected(Layer::kCustomImage));
    const std::string code = AvatarCode::Encode(editor());
    // Gives the paste something to undo while the picture stays on screen.
    L("hair").SetPart(2);
    ASSERT_TRUE(files->PasteCode(code));
    EXPECT_TRUE(L("background").IsSelected(Layer::kCustomImage));

    editor().changeLayer("background");
    // Acts on the layer opened just before, so the two calls must keep this order.
    editor().ChangePart(3);  // a packaged background
    ASSERT_TRUE(files->PasteCode(code));
    // The code does not carry the picture itself, so once another background is shown the paste
    // falls back to part 0.
    EXPECT_EQ(L("background").GetCurrentParts(), std::vector<int32_t>{0});
}

}  // namespace
