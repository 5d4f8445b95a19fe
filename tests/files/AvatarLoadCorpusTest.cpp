// The avatar documents and codes kept for the load and code fuzzers, replayed
// on every test run with the fuzzers' own checks, and documents too large for
// the load fuzzer to find by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/AvatarCodeCheck.h"
#include "../../fuzz/FuzzCatalogue.h"
#include "FilesFixture.h"
#include "files/AvatarFile.h"

using filestest::FilesTest;
using filestest::ReadText;

namespace {

namespace fs = std::filesystem;

class AvatarLoadCorpusTest : public FilesTest {
  protected:
    void StartEditor() {
        // The fuzzers' own files, which the kept inputs were found against.
        fuzzeditor::WriteFiles(assets.path(), nextDataDir());
        Start();
    }

    // Loads `text` as a manual load does. A document refused as a whole must
    // leave the avatar exactly as it was.
    bool Apply(const std::string& text, const std::string& name) {
        const std::string before = AvatarFile::BuildDocument(editor());
        const bool applied = AvatarFile::ApplyDocument(editor(), text, name, /*manual=*/true);
        if (!applied) {
            EXPECT_EQ(AvatarFile::BuildDocument(editor()), before) << name;
        }
        Step();  // image elements taken off go at the end of the frame
        return applied;
    }
};

TEST_F(AvatarLoadCorpusTest, EveryKeptDocumentLoadsOrIsRefusedWhole) {
    StartEditor();
    const fs::path corpus = fs::path(AVATAR_SOURCE_DIR) / "fuzz" / "corpus" / "avatar";
    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(corpus)) documents.push_back(entry.path());
    ASSERT_FALSE(documents.empty()) << corpus;
    for (const fs::path& document : documents) {
        SCOPED_TRACE(document.filename().string());
        const bool applied = Apply(ReadText(document), document.stem().string());
        if (document.filename().string().rfind("valid-", 0) == 0) {
            EXPECT_TRUE(applied);
        }
    }
}

TEST_F(AvatarLoadCorpusTest, EveryKeptCodeLoadsOrIsRefusedWhole) {
    StartEditor();
    const std::vector<uint8_t> head = codecheck::Head(editor());
    ASSERT_EQ(head.size(), 3u);
    const fs::path corpus = fs::path(AVATAR_SOURCE_DIR) / "fuzz" / "corpus" / "code";
    size_t kept = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string input = ReadText(entry.path());
        bool decoded = false;
        const std::string code =
            codecheck::CodeOf({reinterpret_cast<const uint8_t*>(input.data()), input.size()}, head);
        EXPECT_EQ(codecheck::Check(editor(), code, decoded), "");
        EXPECT_EQ(decoded, entry.path().filename().string().rfind("valid-", 0) == 0) << code;
        Step();
        ++kept;
    }
    EXPECT_GT(kept, 0u) << corpus;
}

// Lists nested hundreds of thousands deep fit in a document of the size the
// loader accepts; naming such an entry in the log must not recurse as deep.
TEST_F(AvatarLoadCorpusTest, DeeplyNestedEntriesAreSkippedWithoutRecursing) {
    StartEditor();
    const size_t depth = 300000;
    const std::string nest = std::string(depth, '[') + std::string(depth, ']');
    const std::string objects = [&] {
        std::string text;
        for (size_t i = 0; i < depth / 8; ++i) text += "{\"a\":";
        text += "1";
        text += std::string(depth / 8, '}');
        return text;
    }();
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"a part entry", "{\"parts\" : [" + nest + "], \"colors\" : []}"},
        {"a part number",
         "{\"parts\" : [{\"title\" : \"hair\", \"parts\" : [" + nest + "]}], \"colors\" : []}"},
        {"a colour entry", "{\"parts\" : [], \"colors\" : [" + objects + "]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.document.size(), AvatarFile::kMaxDocumentBytes);
        engine::Debug::ClearLines();
        EXPECT_TRUE(Apply(c.document, "deep"));
        EXPECT_TRUE(engine::Debug::Contains("deep")) << "the skipped entry is logged";
    }
}

}  // namespace
