// The save preview of a slot save: the square of the screen that holds the
// avatar, without the menu and share buttons, a fifth of its side, RGB, and
// written only at the end of the third frame after the save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "files/AvatarFile.h"
#include "platform/engine/RectTransform.h"

using filestest::FilesTest;

namespace {

namespace fs = std::filesystem;

const engine::Color kOutside(0, 0, 1, 1);  // the screen outside the avatar's square
const engine::Color kSquare(0, 1, 0, 1);   // the avatar's square
const engine::Color kButton(1, 0, 0, 1);   // the menu and share buttons

class SavePreviewTest : public FilesTest {
  protected:
    engine::GameObject* Fill(engine::GameObject* parent, const std::string& name, engine::Vector2 min,
                             engine::Vector2 max, engine::Color color) {
        engine::GameObject* object = parent->CreateChild(name);
        object->transform().SetAnchors(min, max);
        object->transform().SetOffsetMin({0, 0});
        object->transform().SetOffsetMax({0, 0});
        object->AddComponent<engine::Image>()->color = color;
        return object;
    }
};

struct PreviewCase {
    const char* name;
    int width, height;
};

TEST_F(SavePreviewTest, ThePreviewIsTheAvatarsSquareWithoutTheButtons) {
    const PreviewCase cases[] = {
        {"portrait phone", 1080, 1920},
        {"landscape phone", 1920, 1080},
        {"square screen", 1000, 1000},
        {"small portrait", 540, 960},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Nothing of the avatar is drawn: only the marks below are on screen.
        assets.Text("xml/avatar.xml", "<parts><l file='glasses' nullable='true'/></parts>");
        assets.SquareParts("glasses", 2);
        Start(/*render=*/true, c.width, c.height);
        const int side = std::min(c.width, c.height);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        // Under everything else on the canvas: the right-most square in
        // landscape, the top one otherwise.
        engine::GameObject* marks = scene->canvas->CreateChild("marks");
        marks->transform().Stretch();
        marks->SetAsFirstSibling();
        Fill(marks, "outside", {0, 0}, {1, 1}, kOutside);
        if (c.width > c.height)
            Fill(marks, "square", {(w - side) / w, 0}, {1, 1}, kSquare);
        else
            Fill(marks, "square", {0, (h - side) / h}, {1, 1}, kSquare);
        for (engine::GameObject* button : {scene->menuButton, scene->shareButton})
            button->AddComponent<engine::Image>()->color = kButton;
        Step();

        ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), "slot1"));
        EXPECT_FALSE(scene->menuButton->activeSelf());
        EXPECT_FALSE(scene->shareButton->activeSelf());
        const fs::path file = DataFile("slot1.avatarPreview");
        for (int frame = 1; frame <= 2; ++frame) {
            Step();
            EXPECT_TRUE(scene->menuButton->activeSelf()) << "frame " << frame;
            EXPECT_TRUE(scene->shareButton->activeSelf()) << "frame " << frame;
            EXPECT_FALSE(fs::exists(file)) << "written before the third frame ended: frame " << frame;
        }
        Step();
        ASSERT_TRUE(fs::exists(file));

        const std::string png = filestest::ReadText(file);
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[25], 2) << "PNG colour type: RGB without alpha";
        const engine::DecodedImage preview =
            engine::ImageCodec::DecodeImage(std::vector<uint8_t>(png.begin(), png.end()));
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview.texture->width(), side / 5);
        EXPECT_EQ(preview.texture->height(), side / 5);
        int off = 0;
        const uint8_t* p = preview.texture->data();
        for (size_t i = 0; i < preview.texture->byteSize(); i += 4)
            off += p[i] != 0 || p[i + 1] != 255 || p[i + 2] != 0;
        EXPECT_EQ(off, 0) << "pixels of the buttons or of the screen outside the square";
    }
}

TEST_F(SavePreviewTest, AControlAwayAtTheCaptureStaysAway) {
    assets.Text("xml/avatar.xml", "<parts><l file='glasses' nullable='true'/></parts>");
    assets.SquareParts("glasses", 2);
    Start(/*render=*/true, 540, 960);
    // The unlock button once everything is unlocked.
    engine::GameObject* away = scene->canvas->CreateChild("UnlockButton");
    away->SetActive(false);
    editor().unlockButton = away;
    ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), "slot1"));
    Step(3);
    ASSERT_TRUE(fs::exists(DataFile("slot1.avatarPreview")));
    EXPECT_FALSE(away->activeSelf());
    EXPECT_TRUE(scene->menuButton->activeSelf());
}

}  // namespace
