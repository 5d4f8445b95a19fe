#include "platform/services/DesktopFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::DesktopFolders::PackagedData;

void MakePack(const fs::path& folder) {
    fs::create_directories(folder / "xml");
    std::ofstream(folder / "xml" / "avatar.xml") << "<parts/>";
}

// An installed binary finds the data its prefix installed beside it, a build
// tree its assets folder; an empty folder of the right name is no pack.
TEST(DesktopFolders, PackagedDataIsFoundRelativeToTheBinary) {
    testsupport::TempDir tmp("folders");
    const fs::path prefix = tmp.path() / "opt" / "avatar";
    MakePack(prefix / "share" / "avatar-maker");
    fs::create_directories(prefix / "bin");
    EXPECT_EQ(PackagedData(prefix / "bin", "../share/avatar-maker"), prefix / "share" / "avatar-maker");

    // The whole prefix moved elsewhere still finds its own data.
    const fs::path moved = tmp.path() / "elsewhere";
    fs::rename(prefix, moved);
    EXPECT_EQ(PackagedData(moved / "bin", "../share/avatar-maker"), moved / "share" / "avatar-maker");

    const fs::path build = tmp.path() / "build";
    MakePack(build / "assets");
    EXPECT_EQ(PackagedData(build, "../share/avatar-maker"), build / "assets");

    fs::create_directories(tmp.path() / "bare" / "bin");
    fs::create_directories(tmp.path() / "bare" / "share" / "avatar-maker");
    EXPECT_EQ(PackagedData(tmp.path() / "bare" / "bin", "../share/avatar-maker"), fs::path());
    EXPECT_EQ(PackagedData({}, "../share/avatar-maker"), fs::path());
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Only an absolute path in the variable counts; otherwise the folder is the
// default below the home folder.
TEST(DesktopFolders, BaseFoldersFollowTheXdgRules) {
    ScopedVariable home("HOME", "/home/ann");
    struct Case {
        std::optional<std::string> state, cache;
        fs::path wantState, wantCache;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "/home/ann/.local/state", "/home/ann/.cache"},
        {"/var/state", "/var/cache/ann", "/var/state", "/var/cache/ann"},
        {"relative/state", "", "/home/ann/.local/state", "/home/ann/.cache"},
    };
    for (const Case& c : cases) {
        ScopedVariable state("XDG_STATE_HOME", c.state);
        ScopedVariable cache("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(engine::DesktopFolders::StateHome(), c.wantState);
        EXPECT_EQ(engine::DesktopFolders::CacheHome(), c.wantCache);
    }
}

}  // namespace
