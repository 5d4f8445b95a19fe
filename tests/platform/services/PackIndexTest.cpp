// The resource store from the index the asset build writes beside the
// packaged data, against the store that lists the folder: the same answers
// while the index matches the folder, the folder itself once it does not.
#include "platform/services/PackIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/ServiceTestFiles.h"

using namespace engine;
using namespace servicetest;
namespace fs = std::filesystem;

namespace {

// The index of the folder PackIndexTest writes, as the asset build writes it.
const char* const kIndex =
    "avatar-pack-index 1\n"
    "d .\n"
    "f 3 2 MediaIcon.PNG\n"
    "d icons\n"
    "f 0 0 eyes.json\n"
    "f 3 2 eyes.png\n"
    "d images\n"
    "f 0 0 sizes.txt\n"
    "r hair_ 0 3 .png *\n"
    "s 3 2 3 2 3 2\n"
    "d p\n"
    "r hair_ 0 5 .png 3 2\n"
    "f 8 4 hair_7.png\n"
    "d xml\n"
    "f 0 0 avatar.xml\n";

// Each test starts from a fresh folder holding a small resource tree and a fixed index of it. A
// test may change the folder, then opens a store on it, looks in the log to see whether the index
// was accepted, and compares the store's answers with those of a second store over an index-free
// copy. The expected values so come from the folder's present content, not from a written list.
class PackIndexTest : public ::testing::Test {
  protected:
    PackIndexTest() {
        Debug::SetEcho(false);
        Debug::ClearLines();
        Texture2D picture(3, 2);
        // Must come before Write, which stores these bytes as nearly all the pictures.
        png = ImageCodec::EncodePng(picture, 1);
        Write(pack.path());
        WriteFile(pack.path() / PackIndex::kFileName, std::string(kIndex));
    }
    // The echo setting outlives the fixture, so later tests in the process need it back on.
    ~PackIndexTest() override { Debug::SetEcho(true); }

    // kIndex is not derived from these files: a name or size changed here must be changed there
    // too. Parent folders are created as needed, so this also rebuilds a tree that was removed
    // whole.
    void Write(const fs::path& root) const {
        for (int n = 0; n < 5; ++n) WriteFile(root / ("p/hair_" + std::to_string(n) + ".png"), png);
        // Leaves 5 and 6 free after the run 0 to 4, and differs in size, so an answer wrongly
        // taken from the run would show 3x2 instead of 8x4.
        WriteFile(root / "p/hair_7.png", ImageCodec::EncodePng(Texture2D(8, 4), 1));
        for (int n = 0; n < 3; ++n) WriteFile(root / ("images/hair_" + std::to_string(n) + ".png"), png);
        WriteFile(root / "images/sizes.txt", std::string("hair_0 3 0 0\n"));
        WriteFile(root / "xml/avatar.xml", std::string("<parts/>"));
        WriteFile(root / "icons/eyes.png", png);
        WriteFile(root / "icons/eyes.json", std::string("{}"));
        WriteFile(root / "MediaIcon.PNG", png);
    }

    // What a store answers for a path: its picture's size ("-" for none), and
    // whether it has a text.
    static std::string Answer(ResourceStore& store, const std::string& path) {
        std::string answer;
        if (SpritePtr sprite = store.LoadSprite(path))
            answer = std::to_string(static_cast<int>(sprite->rect().width)) + "x" +
                     std::to_string(static_cast<int>(sprite->rect().height));
        else
            answer = "-";
        return answer + (store.LoadText(path) ? " text" : "");
    }
    static std::vector<std::string> Answers(ResourceStore& store) {
        std::vector<std::string> answers;
        // Besides real files this asks for near misses: a number in the gap (hair_5), the bare
        // prefix, and a padded number (hair_00).
        for (const char* path :
             {"p/hair_0", "p/hair_4", "p/hair_5", "p/hair_7", "p/hair_", "p/hair_00", "images/hair_2",
              "images/sizes", "xml/avatar", "icons/eyes", "MediaIcon", "p/eyes_0", "nothing"})
            answers.push_back(std::string(path) + ": " + Answer(store, path));
        // Five files are numbered without a gap from 0; 1000 lies far above that and 3 below it.
        answers.push_back("count " + std::to_string(store.CountSprites("p/hair_", 1000)));
        answers.push_back("count " + std::to_string(store.CountSprites("p/hair_", 3)));
        return answers;
    }
    // The answers of a store that lists a copy of the folder, without the index.
    std::vector<std::string> ListedAnswers() const {
        // Copies the folder as it is at the call, so call this after any change the test makes.
        TempDir copy;
        fs::copy(pack.path(), copy.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove(copy.path() / PackIndex::kFileName);
        ResourceStore listed(copy.path());
        return Answers(listed);
    }
    // Judged by the absence of a log message, so it means something only after a store was opened
    // on lines cleared beforehand.
    bool IndexUsed() const { return !Debug::Contains("is not used"); }

    TempDir pack;
    std::vector<uint8_t> png;
};

}  // namespace

TEST_F(PackIndexTest, AStoreFromTheIndexAnswersAsOneThatListsTheFolder) {
    ResourceStore store(pack.path());
    EXPECT_TRUE(IndexUsed());
    EXPECT_EQ(Answers(store), ListedAnswers());
    // The sizes are the index's: no file is opened for them.
    WriteFile(pack.path() / "p/hair_2.png", std::string("no longer a picture"));
    // Answers never asks for p/hair_2, so this size cannot be left over from an earlier LoadSprite
    // call.
    EXPECT_EQ(Answer(store, "p/hair_2"), "3x2");
}

TEST_F(PackIndexTest, AnIndexThatNoLongerMatchesTheFolderIsNotUsed) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"a part added at the end",
         [](const fs::path& p) { fs::copy_file(p / "p/hair_0.png", p / "p/hair_5.png"); }},
        {"a part added in another picture format",
         [](const fs::path& p) { fs::copy_file(p / "p/hair_0.png", p / "p/hair_5.jpg"); }},
        {"the last part removed", [](const fs::path& p) { fs::remove(p / "p/hair_4.png"); }},
        {"a folder removed", [](const fs::path& p) { fs::remove_all(p / "xml"); }},
        {"a line it cannot read",
         [](const fs::path& p) {
             // The bad line follows a complete index, so the valid lines before it must not be
             // enough to have it accepted.
             WriteFile(p / PackIndex::kFileName, std::string(kIndex) + "r hair_ x 5 .png 3 2\n");
         }},
        {"too few sizes",
         [](const fs::path& p) {
             std::string text = kIndex;
             // 13 is the length of the text searched for. The images run 0 to 2 is left with two
             // sizes for three files.
             text.replace(text.find("s 3 2 3 2 3 2"), 13, "s 3 2 3 2");
             WriteFile(p / PackIndex::kFileName, text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the refusal logged by the previous case would satisfy the check below.
        Debug::ClearLines();
        Write(pack.path());
        WriteFile(pack.path() / PackIndex::kFileName, std::string(kIndex));
        c.change(pack.path());
        ResourceStore store(pack.path());
        EXPECT_FALSE(IndexUsed());
        // The files that the cases add or remove, such as p/hair_5 and xml/avatar, are among the
        // paths asked for, so answers from the stale index would differ.
        EXPECT_EQ(Answers(store), ListedAnswers());
        // Write only overwrites, so a file added by one case, such as p/hair_5.jpg, would
        // otherwise spoil the next.
        fs::remove_all(pack.path());
    }
}

// Unlike an added p/hair_5, these additions leave the index in use: one is a new name in an
// indexed folder, the other lies in a folder the index does not mention.
TEST_F(PackIndexTest, AFileAddedSinceIsFoundInTheFolder) {
    WriteFile(pack.path() / "icons/new.png", png);
    WriteFile(pack.path() / "Localization/strings-en.xml", std::string("<strings/>"));
    ResourceStore store(pack.path());
    EXPECT_TRUE(IndexUsed());
    EXPECT_EQ(Answer(store, "icons/new"), "3x2");
    EXPECT_EQ(Answer(store, "Localization/strings-en"), "- text");
    EXPECT_EQ(Answers(store), ListedAnswers());
}
