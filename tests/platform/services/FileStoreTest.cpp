#include "platform/services/FileStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ServiceTestFiles.h"
#include "support/Forked.h"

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
    EXPECT_EQ(Temporaries(dataDir), std::vector<std::string>{});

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
    EXPECT_EQ(Temporaries(dataDir), std::vector<std::string>{});
}

// Links planted where a write puts its temporary file (the fixed name earlier
// versions used) or at the target itself are never written through: the
// files they point to stay as they were, and the target becomes a plain file.
TEST_F(FileStoreTest, WritesNeverGoThroughAPlantedLink) {
    const auto victim = root.path() / "victim.txt";
    const auto other = root.path() / "other.txt";
    WriteFile(victim, std::string("victim"));
    WriteFile(other, std::string("other"));
    std::filesystem::create_directories(dataDir);
    std::filesystem::create_symlink(victim, dataDir / "slot1.avatar.tmp");
    std::filesystem::create_symlink(other, dataDir / "slot1.avatar");

    ASSERT_TRUE(files.WriteText("slot1.avatar", "new"));
    EXPECT_EQ(ReadFile(victim), std::vector<uint8_t>({'v', 'i', 'c', 't', 'i', 'm'}));
    EXPECT_EQ(ReadFile(other), std::vector<uint8_t>({'o', 't', 'h', 'e', 'r'}));
    EXPECT_FALSE(std::filesystem::is_symlink(dataDir / "slot1.avatar"));
    EXPECT_EQ(files.ReadText("slot1.avatar"), "new");
}

// Two processes writing the same file at the same time: every write of both
// succeeds, and the file is always one of the complete texts.
TEST_F(FileStoreTest, TwoWritersOfOneFileNeverFailEachOther) {
    std::filesystem::create_directories(dataDir);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            FileStore mine(dataDir);
            const std::string text(1000, k == 0 ? 'a' : 'b');
            for (int i = 0; i < 300; ++i)
                if (!mine.WriteText("autoSave.avatar", text)) ::_exit(1);
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    const auto text = files.ReadText("autoSave.avatar");
    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == std::string(1000, 'a') || *text == std::string(1000, 'b'));
    EXPECT_EQ(Temporaries(dataDir), std::vector<std::string>{});
}

// A crash leaves a write's temporary file behind; the next start deletes it.
// Fresh ones may belong to another copy's write in progress and stay, and so
// do files of other names; a link is deleted itself, its target kept.
TEST_F(FileStoreTest, LeftoverTemporariesAreDeletedAtStart) {
    const auto victim = root.path() / "victim.txt";
    WriteFile(victim, std::string("victim"));
    struct Entry {
        std::string name;
        bool old;
        bool link;
        bool removed;
    } entries[] = {
        {".autoSave.avatar.tmp-k3x9a0qz", true, false, true},
        {"slots/.slot1_bg.bg.tmp-0000abcd", true, false, true},
        {"settings.json.tmp", true, false, true},  // the name earlier versions used
        {".autoSave.avatar.tmp-7hh2m1p0", false, false, false},
        {".shared-avatar.png.tmp-zzzzzzzz", true, true, true},
        {"notes.tmp", true, false, false},
        {"autoSave.avatar", true, false, false},
    };
    for (const Entry& e : entries) {
        const auto path = dataDir / e.name;
        std::filesystem::create_directories(path.parent_path());
        if (e.link)
            std::filesystem::create_symlink(victim, path);
        else
            WriteFile(path, std::string("x"));
        if (e.old) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    EXPECT_EQ(files.RemoveLeftoverTemporaries(), 4);
    for (const Entry& e : entries) {
        std::error_code ec;
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dataDir / e.name, ec)), !e.removed)
            << e.name;
    }
    EXPECT_EQ(ReadFile(victim), std::vector<uint8_t>({'v', 'i', 'c', 't', 'i', 'm'}));
}

// Files replaced together: a failure at any step before the last new file is
// complete leaves the old pair; a failure after it is reported and leaves the
// new pair once recovered; nothing is left staged.
TEST_F(FileStoreTest, FilesReplacedTogetherChangeTogether) {
    const std::vector<std::string> names = {"a_bg.bg", "a.avatar"};
    auto replace = [&](const std::string& text) {
        const std::vector<uint8_t> picture(text.begin(), text.end()), document(picture);
        const FileStore::Replacement set[] = {{"a_bg.bg", picture}, {"a.avatar", document}};
        return files.ReplaceTogether(set);
    };
    auto pair = [&] { return *files.ReadText("a_bg.bg") + "|" + *files.ReadText("a.avatar"); };
    ASSERT_TRUE(replace("old"));
    ASSERT_EQ(pair(), "old|old");

    int steps = 0;
    AtomicFile::SetStepHook([&](AtomicFile::Step, const std::filesystem::path&) { return ++steps, 0; });
    ASSERT_TRUE(replace("old"));
    const int total = steps;
    for (int failing = 1; failing <= total; ++failing) {
        SCOPED_TRACE("step " + std::to_string(failing) + " of " + std::to_string(total) + " fails");
        steps = 0;
        AtomicFile::SetStepHook(
            [&](AtomicFile::Step, const std::filesystem::path&) { return ++steps == failing ? EIO : 0; });
        const IoResult result = replace("new");
        AtomicFile::SetStepHook(nullptr);
        EXPECT_FALSE(result);
        ASSERT_TRUE(files.RecoverReplacement(names));
        const std::string now = pair();
        EXPECT_TRUE(now == "old|old" || now == "new|new") << now;
        EXPECT_FALSE(files.Exists("a_bg.bg.new"));
        EXPECT_FALSE(files.Exists("a.avatar.new"));
        EXPECT_EQ(Temporaries(dataDir), std::vector<std::string>{});
        ASSERT_TRUE(replace("old"));
    }
}

// Whatever the user names may be a FIFO (whose opening waits for a writer), a
// device or a folder. Every read of a whole file, and the picture reader's
// header walk, refuses them at once instead of waiting or reading on.
TEST_F(FileStoreTest, WhatIsNotAFileIsRefusedWithoutWaiting) {
    const std::filesystem::path fifo = dataDir / "pipe.avatar";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dataDir / "folder_bg.bg");
    const std::filesystem::path targets[] = {fifo, "/dev/zero", dataDir / "folder_bg.bg"};
    for (const std::filesystem::path& target : targets) {
        SCOPED_TRACE(target.string());
        const int status = testsupport::RunForked([&] {
            std::string error;
            if (AtomicFile::ReadAll(target, &error)) return 1;
            if (error.find("not a regular file") == std::string::npos) return 2;
            if (ImageCodec::ReadHeader(target)) return 3;
            if (ImageCodec::DecodeFile(target)) return 4;
            return 0;
        });
        EXPECT_EQ(status, 0) << "-1: the read waited until the alarm";
    }
    EXPECT_FALSE(files.ReadBytes("pipe.avatar"));
}

// A picture is read no further than its limit allows: a huge file (here 1 GB
// of sparse zeros) is refused without reading, and so without the memory it
// would take.
TEST_F(FileStoreTest, PicturesAreReadNoFurtherThanTheirLimit) {
    const std::filesystem::path huge = dataDir / "huge_bg.bg";
    WriteFile(huge, std::string("\x89PNG"));
    std::filesystem::resize_file(huge, uintmax_t{1} << 30);
    const DecodeLimits limits;
    const int status = testsupport::RunForked([&] {
        testsupport::LimitMemory(size_t{256} << 20);
        const DecodedImage image = ImageCodec::DecodeFile(huge, limits);
        return !image && image.error.find("more than") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}
