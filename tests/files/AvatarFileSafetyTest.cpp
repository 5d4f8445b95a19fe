// What the avatar files survive: a kill at any moment of a save, two copies
// of the program saving into one folder, a full or vanished data folder, and
// an editor whose catalogue did not load.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FilesFixture.h"
#include "files/AvatarFile.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/FileStore.h"

using filestest::FilesTest;
using filestest::ReadText;
using filestest::WriteBytes;

namespace {

namespace fs = std::filesystem;

const char* const kCatalogue =
    "<parts>"
    "<l file='background' z='0'/>"
    "<l file='eyes' z='25' colorize='true'/>"
    "</parts>";

// A small picture of one colour, standing for the user's photo.
engine::TexturePtr Photo(uint8_t r, uint8_t g) {
    auto photo = std::make_shared<engine::Texture2D>(16, 16, engine::TextureFormat::RGB24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) photo->SetPixel(x, y, engine::Color::FromBytes(r, g, 7));
    return photo;
}

// The red and green bytes of a saved background picture; nothing when there is none.
std::optional<std::pair<int, int>> PictureMark(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::DecodedImage image = engine::ImageCodec::DecodeImage(bytes);
    if (!image) return std::nullopt;
    return std::pair<int, int>{image.texture->data()[0], image.texture->data()[1]};
}

// The eyes colour of a saved document as the two bytes the photo carries.
std::optional<std::pair<int, int>> DocumentMark(const fs::path& file) {
    const nlohmann::json doc = nlohmann::json::parse(ReadText(file), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    for (const auto& entry : doc["colors"])
        if (entry["tag"] == "eyes")
            return std::pair<int, int>{static_cast<int>(std::lround(entry["color"][0].get<double>() * 255)),
                                       static_cast<int>(std::lround(entry["color"][1].get<double>() * 255))};
    return std::nullopt;
}

// The staged files left in a folder. (A killed write's temporary file stays
// until a start long enough after it; FileStoreTest covers that.)
std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".new")) names.push_back(name);
    }
    return names;
}

int Wait(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AvatarFileSafetyTest : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        assets.Text("xml/avatar.xml", kCatalogue);
        assets.SquareParts("background", 4);
        assets.SquareParts("eyes", 4);
    }
    void TearDown() override {
        engine::AtomicFile::SetStepHook(nullptr);
        FilesTest::TearDown();
    }
    // The avatar a save of mark (r, g) writes: a photo of that colour and eyes that say the same.
    void Mark(uint8_t r, uint8_t g) {
        ASSERT_TRUE(L("background").SetCustomImage(Photo(r, g)));
        editor().changeColor("eyes", engine::Color::FromBytes(r, g, 0));
    }
    std::optional<std::pair<int, int>> SavedDocument() const {
        return DocumentMark(DataFile("autoSave.avatar"));
    }
    std::optional<std::pair<int, int>> SavedPicture() const {
        return PictureMark(DataFile("autoSave_bg.bg"));
    }
};

// A save killed at each of its steps in turn. After the next start has
// settled the interrupted save, the document and the picture are both the
// earlier ones or both the new ones, and nothing is left staged.
TEST_F(AvatarFileSafetyTest, AKillAtAnyMomentLeavesTheOldPairOrTheNewOne) {
    Start();
    Mark(10, 20);
    ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), ""));
    const std::string oldDocument = ReadText(DataFile("autoSave.avatar"));
    const std::string oldPicture = ReadText(DataFile("autoSave_bg.bg"));
    Mark(30, 40);

    // How many steps one save takes, counted in a child so that the files stay as they are.
    const pid_t counter = ::fork();
    ASSERT_GE(counter, 0);
    if (counter == 0) {
        int steps = 0;
        engine::AtomicFile::SetStepHook(
            [&](engine::AtomicFile::Step, const fs::path&) { return ++steps, 0; });
        const bool saved = AvatarFile::SaveAvatar(editor(), "");
        ::_exit(saved ? steps : 255);
    }
    const int steps = Wait(counter);
    ASSERT_GT(steps, 2);
    ASSERT_LT(steps, 255);

    for (int kill = 1; kill <= steps + 1; ++kill) {
        SCOPED_TRACE("killed before step " + std::to_string(kill) + " of " + std::to_string(steps));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int step = 0;
            engine::AtomicFile::SetStepHook([&](engine::AtomicFile::Step, const fs::path&) {
                if (++step == kill) ::_exit(0);
                return 0;
            });
            AvatarFile::SaveAvatar(editor(), "");
            ::_exit(1);
        }
        EXPECT_EQ(Wait(child), kill <= steps ? 0 : 1);

        AvatarFile::RecoverInterruptedSaves();
        const auto document = SavedDocument(), picture = SavedPicture();
        ASSERT_TRUE(document && picture);
        EXPECT_EQ(*document, *picture) << "a document beside a picture it does not name";
        EXPECT_TRUE(*document == std::make_pair(10, 20) || *document == std::make_pair(30, 40));
        if (kill > steps) {
            EXPECT_EQ(*document, std::make_pair(30, 40));
        }
        EXPECT_EQ(Leftovers(dataDir()), std::vector<std::string>{});

        ASSERT_TRUE(files->WriteText("autoSave.avatar", oldDocument));
        ASSERT_TRUE(files->WriteText("autoSave_bg.bg", oldPicture));
        engine::AtomicFile::RemoveLeftoverTemporaries(dataDir(), std::chrono::seconds(0));
    }
}

// Earlier versions wrote the document before they moved the staged picture
// into place; a kill between the two left the picture staged. The next start
// puts it where the document expects it: by its time where an earlier
// picture is in place, and always where none is (the times of the two files
// often tie within the file system's clock steps).
TEST_F(AvatarFileSafetyTest, APictureLeftStagedByAnEarlierVersionIsPutInPlace) {
    const struct {
        const char* name;
        bool earlierPicture;  // a picture of an earlier save is in place
        std::chrono::seconds
            documentLater;  // how much later than the staged picture the document was written
    } cases[] = {
        {"over an earlier picture", true, std::chrono::seconds(1)},
        {"the first picture, at the same moment", false, std::chrono::seconds(0)},
        {"the first picture, later", false, std::chrono::seconds(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start();
        Mark(10, 20);
        ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), ""));
        const std::string oldPicture = ReadText(DataFile("autoSave_bg.bg"));
        Mark(30, 40);
        ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), ""));
        // The state such a kill left: the new picture staged, the old one (if any) in place, then the new
        // document.
        fs::rename(DataFile("autoSave_bg.bg"), DataFile("autoSave_bg.bg.new"));
        if (c.earlierPicture) {
            ASSERT_TRUE(files->WriteText("autoSave_bg.bg", oldPicture));
        }
        const std::string document = ReadText(DataFile("autoSave.avatar"));
        fs::last_write_time(DataFile("autoSave.avatar"),
                            fs::last_write_time(DataFile("autoSave_bg.bg.new")) + c.documentLater);

        editor().ClearAvatar();
        AvatarFile::LoadAvatar(editor(), true, "autoSave");
        EXPECT_EQ(SavedPicture(), std::make_pair(30, 40));
        EXPECT_EQ(ReadText(DataFile("autoSave.avatar")), document);
        EXPECT_FALSE(fs::exists(DataFile("autoSave_bg.bg.new")));
        ASSERT_TRUE(L("background").GetCustomImage());
        EXPECT_EQ(L("background").GetCustomImage()->texture()->data()[0], 30);
    }
}

// An avatar file saved anywhere through the chooser is one pair, as the data
// folder's saves are: a save that fails at any of its steps, or is killed
// there, leaves the earlier document and picture or the new ones once the
// next open has settled it, never one of each, and no new picture beside the
// old document.
TEST_F(AvatarFileSafetyTest, AChosenFileIsSavedAsOnePair) {
    Start();
    const fs::path file = data.path() / "elsewhere" / "mine.avatar";
    fs::create_directories(file.parent_path());
    const fs::path picture = AvatarFile::BackgroundFileBeside(file);
    Mark(10, 20);
    ASSERT_TRUE(AvatarFile::SaveAvatarFile(editor(), file, nullptr));
    const std::string oldDocument = ReadText(file), oldPicture = ReadText(picture);
    Mark(30, 40);

    int steps = 0;
    engine::AtomicFile::SetStepHook([&](engine::AtomicFile::Step, const fs::path&) { return ++steps, 0; });
    ASSERT_TRUE(AvatarFile::SaveAvatarFile(editor(), file, nullptr));
    engine::AtomicFile::SetStepHook(nullptr);
    ASSERT_GT(steps, 2);
    for (bool killed : {false, true}) {
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE((killed ? "killed before step " : "failing at step ") + std::to_string(step));
            engine::AtomicFile::Write(file, std::vector<uint8_t>(oldDocument.begin(), oldDocument.end()));
            engine::AtomicFile::Write(picture, std::vector<uint8_t>(oldPicture.begin(), oldPicture.end()));
            if (killed) {
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    int at = 0;
                    engine::AtomicFile::SetStepHook([&](engine::AtomicFile::Step, const fs::path&) {
                        if (++at == step) ::_exit(0);
                        return 0;
                    });
                    AvatarFile::SaveAvatarFile(editor(), file, nullptr);
                    ::_exit(1);
                }
                EXPECT_EQ(Wait(child), 0);
            } else {
                int at = 0;
                engine::AtomicFile::SetStepHook(
                    [&](engine::AtomicFile::Step, const fs::path&) { return ++at == step ? EIO : 0; });
                EXPECT_FALSE(AvatarFile::SaveAvatarFile(editor(), file, nullptr));
                engine::AtomicFile::SetStepHook(nullptr);
            }
            ASSERT_TRUE(AvatarFile::OpenAvatarFile(editor(), file, nullptr));
            const auto document = DocumentMark(file), shown = PictureMark(picture);
            ASSERT_TRUE(document && shown);
            EXPECT_EQ(*document, *shown) << "a document beside a picture it does not name";
            EXPECT_EQ(Leftovers(file.parent_path()), std::vector<std::string>{});
            Mark(30, 40);
        }
    }
}

// A start that fails while it restores the saved avatar (memory running out
// midway, here a failure thrown while an interrupted save is settled) leaves
// an avatar on screen that is not the user's: the user is told, and closing
// the editor saves nothing over the user's avatar.
TEST_F(AvatarFileSafetyTest, AFailedStartSavesNothingOverTheUsersAvatar) {
    assets.Text("Localization/strings-en.xml",
                "<resources><string name=\"loadfailed\">Not loaded</string></resources>");
    Start();
    Mark(10, 20);
    ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), ""));
    engine.Clear();  // its own automatic save, of the same avatar
    host.reset();
    // A decided save left staged: the next start's settle has files to move.
    const fs::path folder = dataDir();
    fs::copy_file(folder / "autoSave.avatar", folder / "autoSave.avatar.new");
    fs::copy_file(folder / "autoSave_bg.bg", folder / "autoSave_bg.bg.new");
    const std::string saved = ReadText(folder / "autoSave.avatar");

    bool thrown = false;
    engine::AtomicFile::SetStepHook([&](engine::AtomicFile::Step step, const fs::path&) {
        if (step == engine::AtomicFile::Step::Rename && !thrown) {
            thrown = true;
            throw std::bad_alloc();
        }
        return 0;
    });
    share.toasts.clear();
    --runs;  // the same data folder
    Start();
    engine::AtomicFile::SetStepHook(nullptr);
    ASSERT_TRUE(thrown);
    EXPECT_EQ(share.toasts, std::vector<std::string>{"Not loaded"});
    EXPECT_FALSE(AvatarFile::SaveAvatar(editor(), ""));
    engine.Clear();  // the editor closes: its automatic save
    AvatarFile::RecoverInterruptedSaves();
    EXPECT_EQ(ReadText(folder / "autoSave.avatar"), saved);
    EXPECT_EQ(SavedPicture(), std::make_pair(10, 20));
}

// Two copies of the program on one data folder, saving the same avatar and
// the settings over and over: none of their saves fails, and the pair on disk
// is always one copy's whole save.
TEST_F(AvatarFileSafetyTest, TwoCopiesOnOneFolderNeverFailEachOthersSaves) {
    Start();
    constexpr int kSaves = 25;
    pid_t children[2];
    for (int copy = 0; copy < 2; ++copy) {
        children[copy] = ::fork();
        ASSERT_GE(children[copy], 0);
        if (children[copy] == 0) {
            engine::Settings mine(settings->path());
            for (int i = 1; i <= kSaves; ++i) {
                Mark(static_cast<uint8_t>(100 + copy), static_cast<uint8_t>(i));
                if (!AvatarFile::SaveAvatar(editor(), "")) ::_exit(1);
                mine.SetInt("copy" + std::to_string(copy), i);
                if (!mine.Save()) ::_exit(2);
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) EXPECT_EQ(Wait(child), 0) << "a save failed";
    AvatarFile::RecoverInterruptedSaves();
    const auto document = SavedDocument(), picture = SavedPicture();
    ASSERT_TRUE(document && picture);
    EXPECT_EQ(*document, *picture);
    EXPECT_EQ(document->second, kSaves);
    EXPECT_EQ(Leftovers(dataDir()), std::vector<std::string>{});
    engine::Settings both(settings->path());
    EXPECT_EQ(both.GetInt("copy0"), kSaves);
    EXPECT_EQ(both.GetInt("copy1"), kSaves);
}

// An automatic save that cannot reach the disk (a full disk, a data folder
// that is gone and cannot be made again) keeps the earlier save and tells the
// user, who would otherwise lose the edits at the next start unawares.
TEST_F(AvatarFileSafetyTest, AFailedAutomaticSaveIsToldToTheUser) {
    struct Case {
        const char* name;
        std::function<void()> breakDisk;
    };
    const Case cases[] = {
        {"full disk",
         [] {
             engine::AtomicFile::SetStepHook([](engine::AtomicFile::Step step, const fs::path&) {
                 return step == engine::AtomicFile::Step::WriteData ? ENOSPC : 0;
             });
         }},
        {"data folder gone",
         [this] {
             fs::remove_all(dataDir());
             WriteBytes(dataDir(), {'x'});  // a file where the folder was: it cannot be made again
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start();
        Mark(10, 20);
        ASSERT_TRUE(AvatarFile::SaveAvatar(editor(), ""));
        share.toasts.clear();
        Mark(30, 40);
        c.breakDisk();
        EXPECT_FALSE(AvatarFile::SaveAvatar(editor(), ""));
        engine::AtomicFile::SetStepHook(nullptr);
        EXPECT_EQ(share.toasts, std::vector<std::string>{"Couldn't save"});
        if (fs::is_directory(dataDir())) {
            EXPECT_EQ(SavedDocument(), std::make_pair(10, 20));
            EXPECT_EQ(SavedPicture(), std::make_pair(10, 20));
        }
    }
}

// A layer document that did not load gives an editor with nothing of the
// user's avatar: it says the app's data is damaged and saves nothing over the
// automatic save, neither when it closes nor when asked to.
TEST_F(AvatarFileSafetyTest, AnEditorWhoseCatalogueFailedSavesNothing) {
    const std::string good =
        "{\n\"parts\" : [\n{\"title\" : \"background\", \"parts\" : [2]}\n],\n"
        "\"colors\" : [\n]\n}";
    struct Case {
        const char* name;
        std::optional<std::string> document;  // nothing: no document at all
    };
    const Case cases[] = {
        {"not well-formed", "<parts><l file='background'"},
        {"empty", ""},
        {"no layers", "<parts/>"},
        {"another root", "<layers><l file='background'/></layers>"},
        {"layers without any part", "<parts><l file='ghost'/></parts>"},
        {"missing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.document)
            assets.Text("xml/avatar.xml", *c.document);
        else
            fs::remove(assets.path() / "xml" / "avatar.xml");
        // The automatic save of an earlier, healthy run, in the folder the next start uses.
        share.toasts.clear();
        const fs::path folder = data.path() / ("run" + std::to_string(runs + 1));
        WriteBytes(folder / "autoSave.avatar", std::vector<uint8_t>(good.begin(), good.end()));
        Start();
        EXPECT_EQ(share.toasts, std::vector<std::string>{"Damaged data"});
        EXPECT_FALSE(editor().CatalogueLoaded());
        share.toasts.clear();
        EXPECT_FALSE(AvatarFile::SaveAvatar(editor(), "slot1"));
        EXPECT_EQ(share.toasts, std::vector<std::string>{"Couldn't save"});
        EXPECT_FALSE(fs::exists(DataFile("slot1.avatar")));
        engine.Clear();  // the editor closes: its automatic save
        EXPECT_EQ(ReadText(DataFile("autoSave.avatar")), good);
    }
}

}  // namespace
