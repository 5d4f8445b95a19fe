#include "platform/services/FileStore.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ServiceTestFiles.h"

using namespace engine;
using namespace servicetest;

namespace {

class FileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::ClearLines();
    }
    TempDir root;
    std::filesystem::path dataDir = root.path() / "data";
    FileStore files{dataDir};
};

}  // namespace

TEST_F(FileStoreTest, WritesReadsAndReplacesFiles) {
    const std::vector<uint8_t> bytes = {0x89, 0, 'P', 0, 0xFF, '\n', 0};
    ASSERT_TRUE(files.WriteBytes("a_bg.bg", bytes));
    ASSERT_TRUE(files.WriteText("slots/1.avatar", "{\"old\": true}"));
    ASSERT_TRUE(files.WriteText("slots/1.avatar", "{}"));

    EXPECT_TRUE(files.Exists("a_bg.bg"));
    EXPECT_TRUE(files.Exists("slots/1.avatar"));
    EXPECT_FALSE(files.Exists("slots"));  // a folder is not a file
    EXPECT_FALSE(files.Exists("none.avatar"));
    EXPECT_EQ(files.ReadBytes("a_bg.bg"), bytes);
    EXPECT_EQ(files.ReadText("slots/1.avatar"), "{}");
    EXPECT_FALSE(files.ReadText("none.avatar"));
    EXPECT_EQ(files.FullPath("slots/1.avatar"), dataDir / "slots/1.avatar");
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TemporaryPath(dataDir / "slots/1.avatar")));

    auto written = files.LastWriteTime("slots/1.avatar");
    ASSERT_TRUE(written);
    EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - *written), std::chrono::minutes(1));
    EXPECT_FALSE(files.LastWriteTime("none.avatar"));
    EXPECT_TRUE(Debug::Lines().empty());
}

TEST_F(FileStoreTest, ReadsLinesWithAnyTerminator) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\rc", {"a", "b", "c"}},
        {"\n\nx\r\n\r\n", {"", "", "x", ""}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(files.WriteText("lines.txt", c.text));
        EXPECT_EQ(files.ReadLines("lines.txt"), c.lines) << testing::PrintToString(c.text);
    }
    EXPECT_FALSE(files.ReadLines("none.txt"));
}

TEST_F(FileStoreTest, DeletesAndMoves) {
    ASSERT_TRUE(files.WriteText("a.tmp", "new"));
    ASSERT_TRUE(files.WriteText("b.avatar", "old"));
    ASSERT_TRUE(files.Move("a.tmp", "b.avatar"));
    EXPECT_FALSE(files.Exists("a.tmp"));
    EXPECT_EQ(files.ReadText("b.avatar"), "new");

    ASSERT_TRUE(files.Move("b.avatar", "cache/c.avatar"));
    EXPECT_EQ(files.ReadText("cache/c.avatar"), "new");
    auto missing = files.Move("b.avatar", "d.avatar");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("b.avatar"), std::string::npos);

    ASSERT_TRUE(files.Delete("cache/c.avatar"));
    EXPECT_FALSE(files.Exists("cache/c.avatar"));
    EXPECT_TRUE(files.Delete("cache/c.avatar"));
}

TEST_F(FileStoreTest, NamesOutsideTheDataDirectoryAreRefused) {
    WriteFile(root.path() / "secret.txt", std::string("outside"));
    ASSERT_TRUE(files.WriteText("in.txt", "inside"));
    for (const std::string& name :
         std::vector<std::string>{"../secret.txt", "slots/../../secret.txt", "/etc/hostname",
                                  (root.path() / "secret.txt").string(), "", "."}) {
        SCOPED_TRACE(name);
        auto write = files.WriteText(name, "x");
        EXPECT_FALSE(write);
        EXPECT_NE(write.error.find("not inside the data directory"), std::string::npos) << write.error;
        EXPECT_FALSE(files.Delete(name));
        EXPECT_FALSE(files.Move(name, "in.txt"));
        EXPECT_FALSE(files.Move("in.txt", name));
        EXPECT_FALSE(files.Exists(name));
        EXPECT_FALSE(files.ReadText(name));
        EXPECT_FALSE(files.FullPath(name));
    }
    EXPECT_EQ(ReadFile(root.path() / "secret.txt"),
              std::vector<uint8_t>({'o', 'u', 't', 's', 'i', 'd', 'e'}));
    EXPECT_EQ(files.ReadText("in.txt"), "inside");
    EXPECT_TRUE(Debug::Contains("not inside the data directory"));
}

TEST_F(FileStoreTest, FailedWritesAreReportedAndKeepTheOldFile) {
    ASSERT_TRUE(files.WriteText("plain.txt", "kept"));
    std::filesystem::create_directories(dataDir / "folder.avatar");
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"the parent is a file", "plain.txt/inner.txt"},
        {"a folder is in the way", "folder.avatar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = files.WriteText(c.file, "data");
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(files.ReadText("plain.txt"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(dataDir / "folder.avatar"));
    EXPECT_FALSE(std::filesystem::exists(AtomicFile::TemporaryPath(dataDir / "folder.avatar")));
}
