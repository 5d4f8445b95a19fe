// Seeded avatars: the same text gives the same avatar file in every version
// that keeps the catalogue. The fixture tests/data/seeds holds the files that
// the texts of seeds.txt gave (line k gives k.avatar); a change to the
// generator, the random avatar's draws or the packaged catalogue that alters
// any of them fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "files/AvatarFile.h"
#include "files/FilesFixture.h"
#include "model/RandomChoices.h"
#include "platform/plugins/ColorPickerWidget.h"

namespace fs = std::filesystem;

namespace {

using filestest::FilesTest;
using filestest::ReadText;

const fs::path kFixture = fs::path(AVATAR_TEST_DATA_DIR) / "seeds";

class SeededAvatarTest : public FilesTest {
  protected:
    bool StartPackaged() {
        const fs::path packaged = AVATAR_DEFAULT_ASSETS_DIR;
        if (!fs::exists(packaged / "xml" / "avatar.xml")) return false;
        packagedAssets = packaged;
        Start();
        return true;
    }
    std::string Document(const std::string& seed) {
        editor().SeededAvatar(seed);
        return AvatarFile::BuildDocument(editor());
    }
};

TEST_F(SeededAvatarTest, TheFixtureSeedsGiveTheirAvatarFiles) {
    std::ifstream list(kFixture / "seeds.txt", std::ios::binary);
    ASSERT_TRUE(list) << "no seed list in " << kFixture;
    std::vector<std::string> seeds;
    for (std::string line; std::getline(list, line);) seeds.push_back(line);
    ASSERT_GE(seeds.size(), 10u);
    for (size_t k = 0; k < seeds.size(); ++k) {
        SCOPED_TRACE("seed \"" + seeds[k] + "\"");
        TearDown();
        SetUp();
        if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
        char name[32];
        std::snprintf(name, sizeof name, "%02zu.avatar", k + 1);
        const std::string expected = ReadText(kFixture / name);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_EQ(Document(seeds[k]), expected) << name;
        // The same text again, after another avatar, gives the same avatar.
        Document("something else");
        EXPECT_EQ(Document(seeds[k]), expected) << name << " a second time";
    }
}

TEST_F(SeededAvatarTest, PresetColoursAreThePickersAndLocksDoNotApply) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    const auto in = [](const std::vector<engine::Color>& list, engine::Color c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    const std::string anyColours = Document("locks");
    // The user's locks belong to the Random button: a text names the same avatar everywhere.
    RandomChoices::SetLocked("hair", true);
    RandomChoices::SetLocked("clothes", true);
    EXPECT_EQ(Document("locks"), anyColours);
    for (int i = 0; i < 40; ++i) {
        editor().SeededAvatar("natural " + std::to_string(i), RandomColors::Presets);
        EXPECT_TRUE(in(engine::ColorPickerWidget::PresetsFor("skin"), L("head").GetColor("skin"))) << i;
        EXPECT_TRUE(in(engine::ColorPickerWidget::PresetsFor("hair"), L("hair").GetColor("hair"))) << i;
        EXPECT_TRUE(in(engine::ColorPickerWidget::Presets(), L("clothes").GetColor("clothes"))) << i;
    }
}

TEST_F(SeededAvatarTest, DifferentTextsGiveDifferentAvatars) {
    if (!StartPackaged()) GTEST_SKIP() << "no packaged data";
    std::set<std::string> documents, selections;
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        const std::string document = Document("account " + std::to_string(i));
        documents.insert(document);
        selections.insert(document.substr(0, document.find("\"colors\"")));
    }
    EXPECT_EQ(documents.size(), static_cast<size_t>(count));
    // Not only the colours: the parts themselves differ almost always.
    EXPECT_GE(selections.size(), static_cast<size_t>(count * 98 / 100));
}

}  // namespace
