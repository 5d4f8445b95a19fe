/*
 * Checks how Debug writes to a real log file in a temporary folder: rotation of the earlier run,
 * level prefixes, permissions, the size cap, and a link standing in the log's place. The open file
 * and the echo settings are static state of Debug shared by all tests, so the fixture silences the
 * echo before each test and puts everything back after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/Log.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Debug;

// Gives an empty string when the file cannot be opened, so a check that some text is absent proves
// something only beside one that finds other text.
std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override { Debug::SetEcho(false); }
    // The members outlive TearDown, so the log is closed while tmp still exists.
    void TearDown() override {
        Debug::CloseLogFile();
        Debug::SetEchoLevel(engine::LogLevel::Info);
        Debug::SetEcho(true);
    }
    testsupport::TempDir tmp{"logfile"};
};

// Each run starts its own file in a folder made for it, the run before is
// kept beside it, and every level is written with its time.
TEST_F(LogFileTest, EveryLineGoesToTheFileAndThePreviousRunIsKept) {
    const fs::path file = tmp.path() / "state" / "app" / "app.log";
    ASSERT_TRUE(Debug::SetLogFile(file));
    Debug::Log("first run");
    Debug::CloseLogFile();

    ASSERT_TRUE(Debug::SetLogFile(file));
    Debug::Log("plain line");
    Debug::LogWarning("a warning");
    Debug::LogError("an error");
    // The log is still open here, so each line must reach the file without waiting for
    // CloseLogFile.
    const std::string log = Read(file);
    EXPECT_EQ(log.find("first run"), std::string::npos) << log;
    EXPECT_NE(log.find(" plain line\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" warning: a warning\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" error: an error\n"), std::string::npos) << log;
    EXPECT_NE(Read(file.string() + ".1").find("first run"), std::string::npos);
    EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none)
        << "the log is the user's own";
}

TEST_F(LogFileTest, ARunStopsWritingAtTheCapAndALinkIsNotWrittenThrough) {
    const fs::path file = tmp.path() / "app.log";
    ASSERT_TRUE(Debug::SetLogFile(file));
    const std::string line(64 * 1024, 'x');
    // Twice the cap is offered, so the limit is reached whatever its value.
    for (size_t written = 0; written < 2 * Debug::kMaxLogFileBytes; written += line.size()) Debug::Log(line);
    // Two lines of slack, 128 KiB, leave room for a line that crosses the cap and for the closing
    // notice.
    EXPECT_LT(fs::file_size(file), Debug::kMaxLogFileBytes + 2 * line.size());
    EXPECT_NE(Read(file).find("the log file is full"), std::string::npos);
    Debug::CloseLogFile();

    // A link put where the log goes is moved aside, and what it points to is left alone.
    const fs::path target = tmp.path() / "precious.txt";
    std::ofstream(target) << "keep me";
    fs::remove(file);
    fs::create_symlink(target, file);
    ASSERT_TRUE(Debug::SetLogFile(file));
    Debug::Log("after the link");
    EXPECT_EQ(Read(target), "keep me");
    // symlink_status looks at the entry itself; status would follow a link and report its target
    // as a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_NE(Read(file).find("after the link"), std::string::npos);
}

}  // namespace
