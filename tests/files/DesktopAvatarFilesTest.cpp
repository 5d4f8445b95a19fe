// Avatar files anywhere on the computer: saved with their picture beside them,
// opened with the care of a slot load, refused whole when they are not avatars.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "FilesFixture.h"
#include "files/AvatarFile.h"
#include "files/DesktopAvatarFiles.h"
#include "platform/plugins/FileChooser.h"
#include "support/Forked.h"

namespace fs = std::filesystem;

namespace {

using filestest::FilesTest;
using filestest::ReadText;

// The fixture starts an editor on a small three-layer catalogue and attaches DesktopAvatarFiles to
// it; the tests then save to and open from paths outside the slot folder. The state of the avatar
// is compared as text, by building its document before and after each action. Messages collect in
// the shared toast list, which is cleared before a step whose exact message matters. Actions that
// could block on a FIFO run in a forked child, and its exit number tells the parent which check
// failed.
class DesktopAvatarFilesTest : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        assets.Text("Localization/strings-en.xml",
                    "<resources>"
                    "<string name=\"avatarsaved\">Avatar saved</string>"
                    "<string name=\"avatarloaded\">Avatar loaded</string>"
                    "<string name=\"savefailed\">Couldn't save</string>"
                    "<string name=\"avatarfilebad\">Not an avatar</string>"
                    "<string name=\"nofilechooser\">No chooser</string>"
                    "<string name=\"nofilechoosersaved\">No chooser, saved to {0}</string>"
                    "<string name=\"openavatarbutton\">Open</string>"
                    "<string name=\"saveavatarbutton\">Save</string>"
                    "<string name=\"savenotafile\">Not a file</string>"
                    "</resources>");
        assets.Text(
            "xml/avatar.xml",
            "<parts><l file='background' z='0'/><l file='hair' z='30' multiselect='true' colorize='true'/>"
            "<l file='glasses' z='40' nullable='true'/></parts>");
        for (const char* t : {"background", "hair", "glasses"}) assets.Parts(t, 6);
        // Start() indexes the asset folder and creates the editor, so the files above must be
        // written before it and the component can only be added after it.
        Start();
        files = scene->editor->AddComponent<DesktopAvatarFiles>();
        files->editor = &editor();
        // A save without a chooser lands here, inside the temporary folder.
        files->fallbackFolder = data.path() / "pictures";
    }
    void TearDown() override {
        // One test puts the address of a local chooser here; clearing it also covers an ASSERT
        // that leaves that test early.
        engine::Platform::Get().fileChooser = nullptr;
        FilesTest::TearDown();
    }
    std::string Document() { return AvatarFile::BuildDocument(editor()); }
    void Edit() {
        L("hair").SetPart(1);
        L("hair").SetPart(4);
        editor().changeColor("hair", engine::Color(0.5f, 0.25f, 0, 1));
        L("glasses").SetPart(2);
    }

    DesktopAvatarFiles* files = nullptr;
};

TEST_F(DesktopAvatarFilesTest, ASavedFileOpensAsTheSameAvatarWithItsPicture) {
    Edit();
    auto picture = std::make_shared<engine::Texture2D>(20, 20);
    picture->SetPixel(3, 3, engine::Color(1, 0, 0, 1));
    editor().CustomBackgroundSelected("", picture);
    const std::string saved = Document();
    const fs::path where = data.path() / "somewhere" / "mine";
    fs::create_directories(where.parent_path());
    ASSERT_TRUE(files->SaveFile(where));
    // The name gets the extension; the document is the slot's document.
    ASSERT_TRUE(fs::exists(where.string() + ".avatar"));
    EXPECT_EQ(ReadText(where.string() + ".avatar"), saved);
    // The picture's name is built without the extension: "mine.avatar" goes with "mine_bg.bg".
    ASSERT_TRUE(fs::exists(where.string() + "_bg.bg"));
    ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), "slot1"));
    EXPECT_EQ(ReadText(where.string() + "_bg.bg"), ReadText(DataFile("slot1_bg.bg")));

    editor().ResetAvatar();
    // If the reset left the document equal, the opening below would prove nothing.
    ASSERT_NE(Document(), saved);
    share.toasts.clear();
    ASSERT_TRUE(files->OpenFile(where.string() + ".avatar"));
    EXPECT_EQ(Document(), saved);
    EXPECT_EQ(share.toasts, std::vector<std::string>{"Avatar loaded"});
    ASSERT_TRUE(L("background").IsSelected(Layer::kCustomImage));
    // The picture given was 20 by 20; by the time the file is opened it has the avatar's own size.
    EXPECT_EQ(L("background").GetCustomImage()->texture()->width(), 1024);
    EXPECT_TRUE(editor().CanUndo());
}

TEST_F(DesktopAvatarFilesTest, WhatIsNotAnAvatarIsRefusedAndTheAvatarStays) {
    Edit();
    // Closes the edit as an undo step. The single Undo at the end must then go back past the edit;
    // a step recorded by a refused file would bring back the same document instead.
    editor().RecordChange();
    const std::string shown = Document();
    const fs::path dir = data.path() / "bad";
    fs::create_directories(dir / "folder.avatar");
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    };
    // The cases run from no readable file, over text that is not JSON and JSON of the wrong shape,
    // to size: the last has both arrays in place but carries 1 << 21, or 2,097,152, characters of
    // padding.
    const std::vector<fs::path> bad = {
        dir / "missing.avatar",
        dir / "folder.avatar",
        write("text.avatar", "hello"),
        write("array.avatar", "[1, 2]"),
        write("empty.avatar", "{}"),
        write("half.avatar", "{\"parts\" : []}"),
        write("wrong.avatar", "{\"parts\" : {}, \"colors\" : []}"),
        write("huge.avatar",
              "{\"parts\" : [], \"colors\" : [], \"x\" : \"" + std::string(1 << 21, 'x') + "\"}"),
    };
    const bool couldUndo = editor().CanUndo();
    for (const fs::path& file : bad) {
        SCOPED_TRACE(file.filename().string());
        share.toasts.clear();
        EXPECT_FALSE(files->OpenFile(file));
        EXPECT_EQ(Document(), shown);
        EXPECT_EQ(share.toasts, std::vector<std::string>{"Not an avatar"});
    }
    EXPECT_EQ(editor().CanUndo(), couldUndo);
    editor().Undo();
    EXPECT_NE(Document(), shown) << "no refused file became a step of its own";
}

TEST_F(DesktopAvatarFilesTest, TheChooserOpensAndSavesAndWithoutOneTheFileGoesToThePictures) {
    Edit();
    const std::string edited = Document();
    engine::FileChooser chooser(/*desktop=*/false);
    engine::Platform::Get().fileChooser = &chooser;

    // This only asks for a place. The file is read straight after Answer with no frame in between,
    // so the save has to happen within that call.
    files->SaveWithChooser();
    ASSERT_TRUE(chooser.pending());
    EXPECT_EQ(chooser.mode(), engine::FileChooser::Mode::Save);
    const fs::path chosen = data.path() / "chosen.avatar";
    share.toasts.clear();
    ASSERT_TRUE(chooser.Answer(chosen));
    EXPECT_EQ(ReadText(chosen), edited);
    EXPECT_EQ(share.toasts, std::vector<std::string>{"Avatar saved"});

    editor().ResetAvatar();
    files->OpenWithChooser();
    ASSERT_TRUE(chooser.pending());
    ASSERT_TRUE(chooser.Cancel());
    EXPECT_NE(Document(), edited) << "a cancelled choice opens nothing";
    files->OpenWithChooser();
    ASSERT_TRUE(chooser.Answer(chosen));
    EXPECT_EQ(Document(), edited);

    engine::Platform::Get().fileChooser = nullptr;
    share.toasts.clear();
    files->OpenWithChooser();
    EXPECT_EQ(share.toasts, std::vector<std::string>{"No chooser"});
    share.toasts.clear();
    files->SaveWithChooser();
    ASSERT_EQ(share.toasts.size(), 1u);
    // rfind from position 0 that returns 0 means "starts with": the folder is pinned, the file
    // name after it is left open.
    EXPECT_EQ(share.toasts[0].rfind("No chooser, saved to " + files->fallbackFolder.string(), 0), 0u)
        << share.toasts[0];
    size_t saved = 0;
    for (const auto& entry : fs::directory_iterator(files->fallbackFolder))
        if (DesktopAvatarFiles::IsAvatarFile(entry.path())) {
            ++saved;
            EXPECT_EQ(ReadText(entry.path()), edited);
        }
    EXPECT_EQ(saved, 1u);
}

// A picture beside an opened file that is a FIFO would block its reader for
// good: the document opens, and the background takes its first part.
TEST_F(DesktopAvatarFilesTest, AFifoBesideAnOpenedFileDoesNotFreezeTheEditor) {
    Edit();
    editor().CustomBackgroundSelected("", std::make_shared<engine::Texture2D>(8, 8));
    const fs::path file = data.path() / "piped.avatar";
    ASSERT_TRUE(files->SaveFile(file));
    // mkfifo fails on a path that exists, so the picture just saved has to go first.
    fs::remove(AvatarFile::BackgroundFileBeside(file));
    ASSERT_EQ(::mkfifo(AvatarFile::BackgroundFileBeside(file).c_str(), 0600), 0);
    editor().ResetAvatar();
    // A blocked open is ended in the child and comes back as -1 instead of hanging the run. 1
    // means the file was refused, 2 that it opened with the wrong parts.
    const int status = testsupport::RunForked([&] {
        if (!files->OpenFile(file)) return 1;
        return L("background").IsSelected(0) && L("hair").IsSelected(4) ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "-1: the open waited until the alarm";
}

// A device, a FIFO or a folder chosen as the place of an avatar file is
// refused with a message of its own, and nothing is written beside it either:
// "/dev/full" must not become a file "/dev/full.avatar".
TEST_F(DesktopAvatarFilesTest, APlaceThatIsNoFileIsRefused) {
    Edit();
    // With a custom picture the save has two files to write, which is what makes the
    // "beside_bg.bg" case count.
    editor().CustomBackgroundSelected("", std::make_shared<engine::Texture2D>(8, 8));
    const fs::path dir = data.path() / "targets";
    fs::create_directories(dir / "folder.avatar");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "piped.avatar").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "beside_bg.bg").c_str(), 0600), 0);
    // The second path is empty where the chosen one already exists under its final name. In the
    // last case the document's own place is free and only the picture's is a FIFO, yet the
    // document must not appear either.
    const struct {
        fs::path chosen;
        fs::path mustNotAppear;
    } cases[] = {
        {"/dev/full", "/dev/full.avatar"},
        {dir / "pipe", dir / "pipe.avatar"},
        {dir / "piped.avatar", {}},
        {dir / "folder.avatar", {}},
        {dir / "beside.avatar", dir / "beside.avatar"},
    };
    // A failed expectation in the child would not reach the parent's result, so each check returns
    // its own number.
    const int status = testsupport::RunForked([&] {
        for (const auto& c : cases) {
            share.toasts.clear();
            if (files->SaveFile(c.chosen)) return 1;
            if (share.toasts != std::vector<std::string>{"Not a file"}) return 2;
            std::error_code ec;
            if (!c.mustNotAppear.empty() && fs::exists(fs::symlink_status(c.mustNotAppear, ec))) {
                // "/dev" lies outside the temporary folder, so a stray file there would stay for
                // the next run.
                fs::remove(c.mustNotAppear, ec);
                return 3;
            }
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << "-1: a save waited until the alarm";
    EXPECT_TRUE(fs::is_fifo(dir / "piped.avatar"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.avatar"));
}

}  // namespace
