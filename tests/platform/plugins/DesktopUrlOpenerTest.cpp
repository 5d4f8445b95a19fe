#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/plugins/DesktopUrlOpener.h"
#include "support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A stand-in for xdg-open that writes each of its arguments on a line of its
// own to a file, then exits with the status the test asks for.
class FakeOpener {
  public:
    explicit FakeOpener(int status = 0) {
        script_ = dir_.path() / "fake-xdg-open";
        out_ = dir_.path() / "arguments.txt";
        std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out_.string()
                               << "'; done\nprintf 'end\\n' >> '" << out_.string() << "'\nexit " << status
                               << "\n";
        fs::permissions(script_, fs::perms::owner_all);
    }
    std::string program() const { return script_.string(); }
    const fs::path& dir() const { return dir_.path(); }
    // Waits (a little) for the helper to have run to its end.
    std::string Arguments(DesktopUrlOpener& opener) const {
        for (int i = 0; i < 400 && opener.running() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            opener.Poll();
        }
        std::ifstream in(out_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    testsupport::TempDir dir_{"url-opener"};
    fs::path script_, out_;
};

// The address reaches the helper as one argument, exactly as written: nothing
// in it is ever read by a shell.
TEST(DesktopUrlOpener, HandsTheAddressOnAsOneUninterpretedArgument) {
    Debug::SetEcho(false);
    FakeOpener fake;
    DesktopUrlOpener opener(fake.program());
    const fs::path marker = fake.dir() / "pwned";
    const std::string url = "https://example.org/a?b=1;touch${IFS}" + marker.string() + "&c=$(id)|`id`'\"";
    ASSERT_TRUE(opener.Open(url));
    EXPECT_EQ(fake.Arguments(opener), url + "\nend\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(opener.running(), 0u);
    Debug::SetEcho(true);
}

// A desktop has no store app: a store address opens the store's web page.
TEST(DesktopUrlOpener, StoreAddressesOpenTheStoresWebPage) {
    Debug::SetEcho(false);
    FakeOpener fake;
    DesktopUrlOpener opener(fake.program());
    ASSERT_TRUE(opener.Open("market://details?id=com.example.app"));
    EXPECT_EQ(fake.Arguments(opener), "https://play.google.com/store/apps/details?id=com.example.app\nend\n");
    // An iOS build run on the desktop: the App Store's page on the web.
    EXPECT_EQ(DesktopUrlOpener::DesktopAddress("itms-apps://apps.apple.com/app/id1234"),
              "https://apps.apple.com/app/id1234");
    Debug::SetEcho(true);
}

TEST(DesktopUrlOpener, AFailedOrMissingHelperIsLoggedAndNothingElseRuns) {
    Debug::SetEcho(false);
    Debug::ClearLines();
    FakeOpener failing(3);
    DesktopUrlOpener opener(failing.program());
    ASSERT_TRUE(opener.Open("https://example.org/"));
    failing.Arguments(opener);
    EXPECT_TRUE(Debug::Contains("Could not open https://example.org/"));
    EXPECT_TRUE(Debug::Contains("exit status 3"));

    Debug::ClearLines();
    EXPECT_FALSE(opener.Open("-e https://example.org/")) << "never an option to the helper";
    EXPECT_EQ(opener.running(), 0u);

    DesktopUrlOpener missing((failing.dir() / "no-such-program").string());
    missing.Open("https://example.org/");
    for (int i = 0; i < 400 && missing.running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        missing.Poll();
    }
    EXPECT_TRUE(Debug::Contains("Could not open https://example.org/"));
    Debug::SetEcho(true);
}

}  // namespace
