// The configurations kept for the banner configuration fuzzer, replayed on
// every test run as the stored configuration of the house banners.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AdsFixture.h"

using namespace adstest;

namespace {

namespace fs = std::filesystem;

// Replays each kept document along two paths and requires them to agree: straight through
// ReadConfig, then as the stored configuration that a fresh start loads. A document that parses
// sets the running version; a refused one leaves version 0, the scene's own banner 99 and one log
// line carrying the reader's error.
class BannerConfigCorpusTest : public OfflineAdsTest {};

TEST_F(BannerConfigCorpusTest, EveryKeptConfigurationIsUsedOrRefusedWhole) {
    const fs::path corpus = fs::path(AVATAR_SOURCE_DIR) / "fuzz" / "corpus" / "banners";
    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(corpus)) documents.push_back(entry.path());
    ASSERT_FALSE(documents.empty()) << corpus;
    Store("banner1.banner", Png(60, 10, engine::Color::white()));
    Store("banner2.banner", "not a picture");
    for (const fs::path& document : documents) {
        SCOPED_TRACE(document.filename().string());
        std::ifstream in(document, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // With position 0, rfind can match only at the very start, so this is a prefix test:
        // valid-a.json gives 0, while invalid-a.json gives npos although it contains the same
        // letters.
        const bool valid = document.filename().string().rfind("valid-", 0) == 0;
        std::string error;
        const auto config = OfflineAds::ReadConfig(text, "English", &error);
        EXPECT_EQ(config.has_value(), valid) << error;

        // Emptied for each document, since the count of exactly one below would otherwise include
        // equal refusals from earlier documents.
        engine::Debug::ClearLines();
        Store(OfflineAds::kConfigFile, text);
        Start({Default(99, SpriteOf(60, 10))}, /*check=*/false);
        if (valid) {
            EXPECT_EQ(ads->currentVersion, config->version);
        } else {
            EXPECT_EQ(ads->currentVersion, 0);
            EXPECT_EQ(CurrentIds(), std::vector<int32_t>{99});
            EXPECT_EQ(CountLogged("is not a usable configuration (" + error + ")"), 1);
        }
        for (int32_t position : {4, 1}) {
            ads->ShowBanner(50, position);
            engine.Frame(0.02f);
        }
    }
}

}  // namespace
