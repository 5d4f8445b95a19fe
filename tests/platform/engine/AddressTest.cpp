/*
 * Checks which addresses the engine passes to the system's opener, how store addresses become web
 * pages, and how the UTC clock is read and shifted. The fixture owns an Engine, and the static
 * calls on Application and Time act on that instance, so a test sets a hook on the engine and then
 * calls the static function. The log is shared static state: it is emptied before it is searched,
 * and echo is switched back on afterwards. The store page test needs no engine, but it changes a
 * static host and must put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/StorePage.h"
#include "platform/engine/Time.h"

using namespace engine;

namespace {

// The log and its echo setting are static and outlive each test's engine, so SetUp starts with no
// old lines and TearDown restores the echo for whatever test runs next.
class AddressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Debug::ClearLines();
    }
    void TearDown() override { Debug::SetEcho(true); }
    Engine engine;
};

// Only web and store addresses reach the system's opener; everything else is
// refused with a log line and never reaches it.
TEST_F(AddressTest, OnlyHttpHttpsAndMarketAddressesAreHandedOn) {
    // The opener is replaced by a recorder, so no real browser starts and the test sees exactly
    // which strings were handed on.
    std::vector<std::string> handed;
    engine.application().urlOpener = [&](const std::string& url) { handed.push_back(url); };
    // The accepted rows show that the scheme may be in capitals. The refused rows cover other
    // schemes, a missing host and blanks or control characters. The last one needs an explicit
    // length: the text up to the final slash has 20 characters, so 21 keeps the NUL, which a plain
    // literal would cut off.
    struct Case {
        std::string url;
        bool opened;
    } cases[] = {{"https://example.org/privacy?lang=en", true},
                 {"http://example.org", true},
                 {"HTTPS://EXAMPLE.ORG", true},
                 {"market://details?id=com.example.app", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"mailto:someone@example.org", false},
                 {"--help", false},
                 {"https:example.org", false},
                 {"https://", false},
                 {"example.org", false},
                 {"", false},
                 {"https://example.org/a b", false},
                 {"https://example.org/\nsecond line", false},
                 {std::string("https://example.org/\0x", 21), false}};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // Without clearing, the refusal line of an earlier row would satisfy the search for this
        // one.
        Debug::ClearLines();
        Application::OpenURL(c.url);
        if (c.opened) expected.push_back(c.url);
        EXPECT_EQ(Debug::Contains("Not opening"), !c.opened) << c.url;
    }
    // Both lists must match in order and spelling, so an accepted address goes through unchanged,
    // capitals included.
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(engine.application().openedUrls, expected);
}

TEST(StorePage, StoreAddressesAndTheirWebPages) {
    EXPECT_EQ(StorePage::MarketAddress("com.example.app"), "market://details?id=com.example.app");
    EXPECT_EQ(StorePage::WebAddress("com.example.app"),
              "https://play.google.com/store/apps/details?id=com.example.app");
    // The id is picked out of the query wherever it stands, and other parameters and the fragment
    // are dropped. An empty id, another market page or a web address gives no result.
    struct Case {
        const char* address;
        std::optional<std::string> web;
    } cases[] = {
        {"market://details?id=com.example.app",
         "https://play.google.com/store/apps/details?id=com.example.app"},
        {"MARKET://details?id=a.b", "https://play.google.com/store/apps/details?id=a.b"},
        {"market://details?hl=de&id=a.b&x=1", "https://play.google.com/store/apps/details?id=a.b"},
        {"market://details?id=a.b#top", "https://play.google.com/store/apps/details?id=a.b"},
        {"market://details?id=", std::nullopt},
        {"market://search?q=avatar", std::nullopt},
        {"https://example.org/?id=a.b", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(StorePage::WebAddressOfMarket(c.address), c.web) << c.address;

    // This must be a copy, because webHost() hands out a reference that the next line overwrites.
    // The old value is put back at the end so that other tests see the usual host.
    const std::string host = StorePage::webHost();
    StorePage::webHost() = "store.example.org";
    EXPECT_EQ(StorePage::WebAddressOfMarket("market://details?id=a.b"),
              "https://store.example.org/store/apps/details?id=a.b");
    StorePage::webHost() = host;
}

// The UTC clock follows the system clock unless given a source, and tests and
// scripts move it by an offset without touching game time.
TEST_F(AddressTest, TheUtcClockCanBeFixedAndMoved) {
    const int64_t before = Time::UtcNowSeconds();
    EXPECT_GT(before, 1600000000);
    engine.time().utcSource = [] { return int64_t{1700000000}; };
    EXPECT_EQ(Time::UtcNowSeconds(), 1700000000);
    // Offsets add up and may be negative: 86400 - 400 = 86000 seconds.
    Time::AdvanceUtc(86400);
    Time::AdvanceUtc(-400);
    EXPECT_EQ(Time::UtcNowSeconds(), 1700000000 + 86000);
    EXPECT_EQ(engine.time().time, 0);
    // Removing the source returns to the system clock but keeps the offset, so the reading is at
    // least the first one plus 86000.
    engine.time().utcSource = nullptr;
    EXPECT_GE(Time::UtcNowSeconds(), before + 86000);
}

}  // namespace
