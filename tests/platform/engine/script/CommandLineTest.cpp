/*
 * Runs CommandLine::Parse over tables of argument lists and checks the fields it fills or the
 * error it reports. Rows that must parse carry a function that inspects the result, and rows that
 * must fail carry a piece of text the error has to contain. The locale is handed in as a string,
 * so the expected language and region do not depend on the machine running the tests.
 */
#include "platform/engine/script/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// One command line that must be accepted. args leaves out the program's name, and check is called
// only after the parse has succeeded, so it can read the fields without testing for an error.
struct Good {
    std::vector<std::string> args;
    std::string locale;
    std::function<void(const CommandLine&)> check;
};

TEST(CommandLine, GoodCommandLines) {
    // Rows are independent, each parsed into a fresh CommandLine. An option's value may be the
    // next argument or follow an equals sign, and the rows mix both forms on purpose to cover the
    // two paths.
    const std::vector<Good> cases = {
        {{},
         "",
         [](const CommandLine& c) {
             EXPECT_FALSE(c.headless);
             EXPECT_EQ(c.screenWidth, 0);  // a window fits the display
             EXPECT_EQ(c.dpi, 420);
             EXPECT_EQ(c.platform, RuntimePlatform::Desktop);
             // An empty locale falls back to English and US, the same fallbacks used for the part
             // a locale leaves out or does not know: "uk" gives UkrainianUS and "xx_YY" gives
             // EnglishYY.
             EXPECT_EQ(c.language, "English");
             EXPECT_EQ(c.region, "US");
             EXPECT_FALSE(c.seed);
             EXPECT_FALSE(c.render);
             EXPECT_EQ(c.bannerConfig, "");
         }},
        {{"--headless"},
         "C",
         [](const CommandLine& c) {
             EXPECT_TRUE(c.headless);
             // Headless there is no display to take a size from, so 0 is replaced by a fixed
             // portrait size unless --screen is given.
             EXPECT_EQ(c.screenWidth, 1080);
             EXPECT_EQ(c.screenHeight, 1920);
         }},
        {{"--headless", "--screen", "1920x1080", "--dpi=160.5", "--seed", "18446744073709551615",
          "--platform", "ios", "--script", "a b.txt", "--data-dir", "/d", "--assets=/a", "--gallery-dir",
          "/g", "--banner-config", "HTTPS://banners.example.org/config.json"},
         "",
         [](const CommandLine& c) {
             EXPECT_EQ(c.screenWidth, 1920);
             EXPECT_EQ(c.screenHeight, 1080);
             EXPECT_FLOAT_EQ(c.dpi, 160.5f);
             // This is the largest unsigned 64-bit number, 2^64 - 1. Parsing through a signed
             // integer or a double would lose it.
             EXPECT_EQ(c.seed, 18446744073709551615ull);
             EXPECT_EQ(c.platform, RuntimePlatform::IPhonePlayer);
             EXPECT_EQ(c.script, "a b.txt");
             EXPECT_EQ(c.dataDir, "/d");
             EXPECT_EQ(c.assetsDir, "/a");
             EXPECT_EQ(c.galleryDir, "/g");
             // The scheme is matched without regard to case, and the address is kept exactly as
             // typed.
             EXPECT_EQ(c.bannerConfig, "HTTPS://banners.example.org/config.json");
         }},
        // The locale gives the defaults; the options override them.
        {{}, "ru_RU.UTF-8", [](const CommandLine& c) { EXPECT_EQ(c.language + c.region, "RussianRU"); }},
        {{}, "sl_SI", [](const CommandLine& c) { EXPECT_EQ(c.language + c.region, "SlovenianSI"); }},
        {{},
         "be_BY.UTF-8@latin",
         [](const CommandLine& c) { EXPECT_EQ(c.language + c.region, "BelarusianBY"); }},
        {{}, "uk", [](const CommandLine& c) { EXPECT_EQ(c.language + c.region, "UkrainianUS"); }},
        {{},
         "zh_Hant_TW.UTF-8",
         [](const CommandLine& c) { EXPECT_EQ(c.language + c.region, "ChineseTraditionalTW"); }},
        {{}, "zh_CN", [](const CommandLine& c) { EXPECT_EQ(c.language, "ChineseSimplified"); }},
        {{}, "xx_YY", [](const CommandLine& c) { EXPECT_EQ(c.language + c.region, "EnglishYY"); }},
        {{"--language", "russian", "--region", "de"},
         "sl_SI",
         [](const CommandLine& c) { EXPECT_EQ(c.language + c.region, "RussianDE"); }},
        {{"--script", "s.txt", "--help"}, "", [](const CommandLine& c) { EXPECT_TRUE(c.help); }},
        {{"--ad-fill", "rewarded=no,banner=yes", "--ad-unit", "ANDROIDbannerId=ca-app-pub-1/2=3"},
         "",
         [](const CommandLine& c) {
             EXPECT_TRUE(c.adFill.banner);
             EXPECT_TRUE(c.adFill.interstitial);  // not named: it keeps filling
             EXPECT_FALSE(c.adFill.rewarded);
             // The pair is split at the first equals sign only, so an identifier may contain more
             // of them: the rest, "ca-app-pub-1/2=3", stays whole.
             EXPECT_EQ(
                 c.adUnits,
                 (std::vector<std::pair<std::string, std::string>>{{"ANDROIDbannerId", "ca-app-pub-1/2=3"}}));
         }},
        {{"--ping-address", "127.0.0.1", "--privacy-link", "https://example.org/privacy", "--maker-link",
          "HTTPS://example.org/maker"},
         "",
         [](const CommandLine& c) {
             // The value must be a literal IPv4 or IPv6 address; the table of bad lines refuses a
             // host name, and an address with anything after it.
             EXPECT_EQ(c.pingAddress, "127.0.0.1");
             EXPECT_EQ(c.privacyLink, "https://example.org/privacy");
             EXPECT_EQ(c.makerLink, "HTTPS://example.org/maker");
         }},
        {{"--ping-address", "::1"}, "", [](const CommandLine& c) { EXPECT_EQ(c.pingAddress, "::1"); }},
        {{"render", "me.avatar", "-o", "out.png", "--assets", "/a"},
         "",
         [](const CommandLine& c) {
             EXPECT_TRUE(c.render);
             EXPECT_EQ(c.renderInput, "me.avatar");
             EXPECT_EQ(c.renderOutput, "out.png");
             EXPECT_EQ(c.assetsDir, "/a");
             // One input, an output and an assets folder still count as plain. Asking for a size
             // is enough to end that, as the row with --size 16 shows.
             EXPECT_TRUE(c.renderIsPlain());
         }},
        // A seed is a text for the batch commands, a number for the app.
        {{"render", "a.avatar", "b.avatar", "--seed", "Zoë 42", "--seeds", "list.txt", "-o", "out",
          "--size=2048", "--transparent", "--round", "--jobs", "3"},
         "",
         [](const CommandLine& c) {
             // Arguments that belong to no option are collected in the order given. Files, a seed
             // and a list of seeds may be combined in one run.
             EXPECT_EQ(c.renderInputs, (std::vector<std::string>{"a.avatar", "b.avatar"}));
             EXPECT_EQ(c.renderSeed, "Zoë 42");
             EXPECT_EQ(c.renderSeedsFile, "list.txt");
             EXPECT_EQ(c.renderSize, 2048);
             EXPECT_TRUE(c.renderTransparent && c.renderRound);
             EXPECT_EQ(c.renderJobs, 3);
             // The numeric seed has to stay unset, because "Zoë 42" goes to renderSeed without
             // being read as a number.
             EXPECT_FALSE(c.seed.has_value());
             EXPECT_FALSE(c.renderIsPlain());
         }},
        {{"random", "--seed", "alice", "-o", "alice.avatar"},
         "",
         [](const CommandLine& c) {
             EXPECT_TRUE(c.random);
             EXPECT_EQ(c.renderSeed, "alice");
             EXPECT_EQ(c.renderOutput, "alice.avatar");
             // Without --colors the choice is "any"; the only other accepted value is "presets".
             EXPECT_EQ(c.renderColors, "any");
         }},
        {{"random", "--colors=presets", "-o", "a.avatar"},
         "",
         [](const CommandLine& c) { EXPECT_EQ(c.renderColors, "presets"); }},
        {{"render", "--seed", "x", "--colors", "presets", "-o", "x.png"},
         "",
         [](const CommandLine& c) { EXPECT_EQ(c.renderColors, "presets"); }},
        {{"render", "--current", "--layers", "--transparent", "-o", "dir"},
         "",
         [](const CommandLine& c) { EXPECT_TRUE(c.renderLayers && c.renderTransparent && c.renderCurrent); }},
        // A file manager asks thumbnails of any size; the editor opens a named file.
        {{"render", "a.avatar", "-o", "t.png", "--size", "16"},
         "",
         [](const CommandLine& c) {
             // 16 is the smallest size accepted and 2048, used in a row above, the largest. The
             // table of bad lines tries 15 and 2049, one step outside each end, and the row with
             // 300 shows that a size need not be a power of two.
             EXPECT_EQ(c.renderSize, 16);
             EXPECT_FALSE(c.renderIsPlain());
         }},
        {{"render", "a.avatar", "-o", "t.png", "--size", "300"},
         "",
         [](const CommandLine& c) { EXPECT_EQ(c.renderSize, 300); }},
        {{"--verbose", "--virtual-clock", "/home/me/My avatar.avatar"},
         "",
         [](const CommandLine& c) {
             EXPECT_TRUE(c.verbose);
             EXPECT_TRUE(c.virtualClock);
             // With no command word, a lone argument is the file to open, spaces included. A
             // second one is an error, as "stray" in the other table shows.
             EXPECT_EQ(c.openFile, "/home/me/My avatar.avatar");
         }},
        {{"render", "--current", "-o", "out.png", "--data-dir", "/d"},
         "",
         [](const CommandLine& c) {
             EXPECT_TRUE(c.renderCurrent);
             // --current takes the place of an input file, so renderInput stays empty; giving both
             // is refused.
             EXPECT_EQ(c.renderInput, "");
             EXPECT_EQ(c.dataDir, "/d");
         }},
        {{"serve"},
         "",
         [](const CommandLine& c) {
             EXPECT_TRUE(c.serve);
             // The default address is the loopback one, so the server is reached only from the
             // same machine unless --bind says otherwise.
             EXPECT_EQ(c.serveOptions.bind, "127.0.0.1");
             EXPECT_EQ(c.serveOptions.port, 8080);
         }},
        {{"serve", "--bind", "::1", "--port=0", "--threads", "8", "--cache-mib", "0", "--assets", "/a",
          "--queue", "5", "--header-timeout", "2.5"},
         "",
         [](const CommandLine& c) {
             EXPECT_EQ(c.serveOptions.bind, "::1");
             // Port 0 is a valid value and must not be taken for a missing one: by convention it
             // asks the system for a free port.
             EXPECT_EQ(c.serveOptions.port, 0);
             EXPECT_EQ(c.serveOptions.threads, 8);
             // Zero is accepted for the cache but refused for --threads, so the two limits cannot
             // share one lower bound.
             EXPECT_EQ(c.serveOptions.cacheMiB, 0);
             EXPECT_EQ(c.serveOptions.queue, 5);
             // Timeouts take fractions of a second, and 2.5 is exact in binary, so a plain
             // comparison works.
             EXPECT_EQ(c.serveOptions.headerTimeout, 2.5);
             EXPECT_EQ(c.assetsDir, "/a");
         }},
    };
    for (const Good& g : cases) {
        CommandLine c = CommandLine::Parse(g.args, g.locale);
        // The trace adds the arguments and the locale to each failure reported inside check, where
        // the row is not visible.
        SCOPED_TRACE(::testing::PrintToString(g.args) + " locale " + g.locale);
        // A failed parse ends the whole test here, since check would only compare fields that were
        // never filled; later rows are then not run.
        ASSERT_TRUE(c.ok()) << c.error;
        g.check(c);
    }
}

TEST(CommandLine, BadCommandLinesNameTheOption) {
    // The rows cover unknown options, missing or empty values, values out of range or with
    // trailing text, options given to the wrong command, and options that exclude each other.
    // Bounds are probed one step outside, such as port 65536 after the last valid 65535. The
    // second string is usually the option's name, but for some rules it is a phrase of the
    // message, such as "from 16 to 2048" or "one avatar", so rewording those errors means changing
    // the row too.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--fullscreen"}, "--fullscreen"},
        {{"--screen", "1080"}, "--screen"},
        {{"--screen", "0x100"}, "--screen"},
        {{"--screen", "10x-5"}, "--screen"},
        {{"--dpi", "many"}, "--dpi"},
        {{"--dpi", "-3"}, "--dpi"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--language", "Klingon"}, "--language"},
        {{"--platform", "windows"}, "--platform"},
        {{"--region", "USA"}, "--region"},
        {{"--script"}, "--script"},
        {{"--banner-config", "ftp://banners.example.org/config.json"}, "--banner-config"},
        {{"--banner-config", "banners.example.org"}, "--banner-config"},
        {{"--script="}, "--script"},
        {{"a.avatar", "stray"}, "stray"},
        {{"-o", "x.png"}, "-o"},
        {{"render", "me.avatar"}, "-o"},
        {{"render", "-o", "out.png"}, "avatar file"},
        {{"--ad-fill", "video=no"}, "--ad-fill"},
        {{"--ad-fill", "banner=maybe"}, "--ad-fill"},
        {{"--ad-fill", "banner=no,"}, "--ad-fill"},
        {{"--ad-fill", "banner"}, "--ad-fill"},
        {{"--ad-unit", "ANDROIDbannerId"}, "--ad-unit"},
        {{"--ad-unit", "=x"}, "--ad-unit"},
        {{"render", "a.avatar", "--current", "-o", "out.png"}, "--current"},
        {{"--current"}, "--current"},
        {{"render", "a.avatar", "--size", "15", "-o", "out.png"}, "from 16 to 2048"},
        {{"render", "a.avatar", "--size", "2049", "-o", "out.png"}, "--size"},
        {{"render", "a.avatar", "--size", "1e3", "-o", "out.png"}, "--size"},
        {{"render", "a.avatar", "--jobs", "0", "-o", "out"}, "--jobs"},
        {{"render", "-o", "out.png", "--seed"}, "--seed"},
        {{"--transparent"}, "--transparent"},
        {{"random", "--seed", "x"}, "-o"},
        {{"random", "--size", "512", "-o", "a.avatar"}, "--size"},
        {{"random", "--colors", "pastel", "-o", "a.avatar"}, "any or presets"},
        {{"render", "a.avatar", "--colors", "presets", "-o", "a.png"}, "random avatars"},
        {{"--colors", "presets"}, "--colors"},
        {{"render", "a.avatar", "b.avatar", "--layers", "-o", "out"}, "one avatar"},
        {{"render", "--seed", "x", "--seeds", "l.txt", "--layers", "-o", "out"}, "one avatar"},
        {{"render", "a.avatar", "--layers", "--size", "512", "-o", "out"}, "--size and --round"},
        {{"--ping-address", "dns.example.org"}, "--ping-address"},
        {{"--ping-address", "127.0.0.1; reboot"}, "--ping-address"},
        {{"--privacy-link", "javascript:alert(1)"}, "--privacy-link"},
        {{"--maker-link", "file:///etc/passwd"}, "--maker-link"},
        {{"serve", "--port", "65536"}, "--port"},
        {{"serve", "--bind", "localhost"}, "--bind"},
        {{"serve", "--threads", "0"}, "--threads"},
        {{"serve", "--seed", "x"}, "--seed"},
        {{"serve", "--headless"}, "--headless"},
    };
    for (const auto& [args, named] : cases) {
        CommandLine c = CommandLine::Parse(args, "");
        // These checks do not stop the loop, so one run reports every row that fails.
        EXPECT_FALSE(c.ok()) << ::testing::PrintToString(args);
        EXPECT_NE(c.error.find(named), std::string::npos) << c.error;
    }
    EXPECT_NE(CommandLine::Usage().find("--screen WxH"), std::string::npos);
}

// A language that is not one of the names says which names there are.
TEST(CommandLine, AnUnknownLanguageListsTheNames) {
    const CommandLine c = CommandLine::Parse({"--language", "Klingon"}, "");
    // Stops here if the name was accepted, since an empty error would otherwise fail once for each
    // language.
    ASSERT_FALSE(c.ok());
    // The names come from the engine's own list, so a language added there is expected in the
    // message without a change here.
    for (const std::string& name : engine::SystemLanguageNames())
        EXPECT_NE(c.error.find(name), std::string::npos) << name << " missing from: " << c.error;
}

}  // namespace
