#include "platform/services/Settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <random>

#include "platform/engine/Log.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/ServiceTestFiles.h"

using namespace engine;
using namespace servicetest;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::ClearLines();
    }
    TempDir dir;
    std::filesystem::path file = Settings::PathIn(dir.path());
};

}  // namespace

TEST_F(SettingsTest, ValuesSurviveSaveAndReload) {
    {
        Settings s(file);
        EXPECT_FALSE(s.HasKey("NPA"));
        EXPECT_EQ(s.GetInt("NPA", -1), -1);
        s.SetInt("NPA", 1);
        s.SetInt("unlocks-hair", 12);
        s.SetInt("unlocks-hair", 13);
        s.SetInt("min", INT_MIN);
        s.SetInt("max", INT_MAX);
        s.SetInt("odd \"key\"\twith ünïcode", 7);
        s.SetInt("gone", 5);
        s.DeleteKey("gone");
        ASSERT_TRUE(s.Save());
    }
    Settings s(file);
    EXPECT_EQ(s.GetInt("NPA", -1), 1);
    EXPECT_EQ(s.GetInt("unlocks-hair"), 13);
    EXPECT_EQ(s.GetInt("min"), INT_MIN);
    EXPECT_EQ(s.GetInt("max"), INT_MAX);
    EXPECT_EQ(s.GetInt("odd \"key\"\twith ünïcode"), 7);
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_EQ(s.GetInt("gone", 42), 42);
    EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});
    EXPECT_TRUE(Debug::Lines().empty());
}

TEST_F(SettingsTest, DamagedFileGivesAWarningAndAnEmptyStore) {
    {
        Settings s(file);
        s.SetInt("unlocks-hair", 12345);
        s.SetInt("SlotsCount", 10);
        ASSERT_TRUE(s.Save());
    }
    const auto good = ReadFile(file);
    std::string text(good.begin(), good.end());
    std::string changedDigit = text;
    changedDigit[changedDigit.find("12345")] = '9';
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"cut short", text.substr(0, text.size() / 2)},
        {"cut before its last brace", text.substr(0, text.rfind('}'))},
        {"a value changed", changedDigit},
        {"binary garbage", std::string("\x00\xff\x13\x37garbage", 11)},
        {"another document", "{\"values\": {\"a\": 1}}"},
        {"fields of the wrong types", "{\"format\": 3, \"version\": \"x\", \"values\": [], \"checksum\": 1}"},
    };
    // Nested as deep as the file's length allows, in the values or elsewhere.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, c.content);
        Debug::ClearLines();
        Settings s(file);
        EXPECT_FALSE(s.HasKey("unlocks-hair"));
        EXPECT_FALSE(s.HasKey("SlotsCount"));
        EXPECT_TRUE(s.refused());
        ASSERT_EQ(Debug::Lines().size(), 1u);
        EXPECT_EQ(Debug::Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(Debug::Lines()[0].text.find("unusable"), std::string::npos);
        // Kept aside, so that the next save does not write over it.
        EXPECT_FALSE(std::filesystem::exists(file));
        const auto aside = ReadFile(std::filesystem::path(file.string() + ".damaged"));
        EXPECT_EQ(std::string(aside.begin(), aside.end()), c.content);
    }
    for (const std::string& nested :
         {"{\"format\": \"avatar-settings\", \"version\": 1, \"values\": {\"a\": " + deep +
              "}, \"checksum\": \"0\"}",
          "{\"format\": " + deep + ", \"values\": {}}"}) {
        WriteFile(file, nested);
        Settings s(file);
        EXPECT_TRUE(s.refused());
        EXPECT_FALSE(s.HasKey("a"));
    }
    // The damaged file is replaced by the next save.
    Settings s(file);
    s.SetInt("a", 1);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Settings(file).GetInt("a"), 1);
}

TEST_F(SettingsTest, MissingFileIsAnEmptyStoreWithoutWarning) {
    Settings s(file);
    EXPECT_FALSE(s.HasKey("launchNumber"));
    EXPECT_FALSE(s.refused());
    EXPECT_TRUE(Debug::Lines().empty());
}

// Two copies of the program on one store: a save writes its own changes over
// what is on disk, so neither undoes a key the other set or deleted, and the
// later save of one key wins.
TEST_F(SettingsTest, TwoCopiesKeepEachOthersChanges) {
    {
        Settings s(file);
        s.SetInt("launchNumber", 1);
        s.SetInt("gone", 1);
        ASSERT_TRUE(s.Save());
    }
    Settings a(file), b(file);
    a.SetInt("unlocks-hair", 10);
    a.SetInt("launchNumber", 2);
    a.DeleteKey("gone");
    b.SetInt("NPA", 1);
    b.SetInt("launchNumber", 3);
    ASSERT_TRUE(a.Save());
    ASSERT_TRUE(b.Save());
    Settings reread(file);
    EXPECT_EQ(reread.GetInt("unlocks-hair"), 10);
    EXPECT_EQ(reread.GetInt("NPA", -1), 1);
    EXPECT_EQ(reread.GetInt("launchNumber"), 3);
    EXPECT_FALSE(reread.HasKey("gone"));
    // The saving copy now sees the other's keys too.
    EXPECT_EQ(b.GetInt("unlocks-hair"), 10);

    // Clearing the store clears it on disk as well.
    b.DeleteAll();
    b.SetInt("x", 1);
    ASSERT_TRUE(b.Save());
    Settings cleared(file);
    EXPECT_FALSE(cleared.HasKey("unlocks-hair"));
    EXPECT_EQ(cleared.GetInt("x"), 1);
}

TEST_F(SettingsTest, UnreadableFileAndFailedSaveAreReported) {
    // A folder where the file should be can be neither read nor replaced.
    std::filesystem::create_directories(file);
    Settings s(file);
    EXPECT_TRUE(Debug::Contains("unusable"));
    s.SetInt("launchNumber", 3);
    auto result = s.Save();
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(Debug::Contains("Settings not saved"));
    EXPECT_EQ(Temporaries(dir.path()), std::vector<std::string>{});
}

// A child process saves in a loop and is killed at random moments. Every save
// writes one generation number into every key, so a torn file would show
// mixed or missing values. The loaded store must be the last save the child
// reported complete, or the one it was finishing when it died.
TEST_F(SettingsTest, SurvivesAProcessKilledWhileSaving) {
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i) keys.push_back("unlocks-layer" + std::to_string(i));
    std::mt19937 rng(std::random_device{}());
    int previous = 0;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            Settings s(file);
            for (int generation = s.GetInt("generation") + 1;; ++generation) {
                for (const auto& key : keys) s.SetInt(key, generation);
                s.SetInt("generation", generation);
                if (!s.Save() || ::write(fds[1], &generation, sizeof generation) != sizeof generation)
                    ::_exit(2);
            }
        }
        ::close(fds[1]);
        int reported = 0;
        ASSERT_EQ(::read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
        ::usleep(static_cast<useconds_t>(rng() % 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
        for (int g; ::read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g);) reported = g;
        ::close(fds[0]);

        Debug::ClearLines();
        Settings loaded(file);
        EXPECT_FALSE(Debug::Contains("unusable"));
        const int generation = loaded.GetInt("generation", -1);
        EXPECT_TRUE(generation == reported || generation == reported + 1)
            << "round " << round << ": loaded " << generation << ", last reported " << reported;
        EXPECT_GT(generation, previous);
        for (const auto& key : keys) ASSERT_EQ(loaded.GetInt(key, -1), generation) << key;
        previous = generation;
    }
}
