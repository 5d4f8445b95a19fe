#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace engine;

namespace {

// Addresses reach the system's opener only when they are whole web or store addresses:
// nothing from a downloaded link may run a program, open a local file or pass an option.
TEST(Application, OpensOnlyWebAndStoreAddresses) {
    Debug::SetEcho(false);
    Engine engine;
    std::vector<std::string> opened;
    engine.application().urlOpener = [&](const std::string& url) { opened.push_back(url); };
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://www.example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"market://details?id=com.avatarmaker.app", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"-https://x", false},
        {"https:", false},
        {"", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nforged line", false},
        {"ftp://example.com", false},
        {"/usr/bin/xterm", false},
    };
    std::vector<std::string> expected;
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(Application::IsOpenableAddress(url), allowed) << url;
        Application::OpenURL(url);
        if (allowed) expected.push_back(url);
    }
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(engine.application().openedUrls, expected);
    // A refused address is logged in printable characters only.
    EXPECT_TRUE(Debug::Contains("https://example.com/?forged line"));

    // The App Store's own addresses are opened on iOS only, where its configurations use them.
    const std::string appStore = "itms-apps://apps.apple.com/app/id1234";
    EXPECT_FALSE(Application::IsOpenableAddress(appStore, RuntimePlatform::Android));
    EXPECT_FALSE(Application::IsOpenableAddress(appStore, RuntimePlatform::Desktop));
    EXPECT_TRUE(Application::IsOpenableAddress(appStore, RuntimePlatform::IPhonePlayer));
    EXPECT_FALSE(Application::IsOpenableAddress("itms-apps://", RuntimePlatform::IPhonePlayer));
    Debug::SetEcho(true);
}

}  // namespace
