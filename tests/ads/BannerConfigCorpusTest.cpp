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

// "valid-" documents are read as they are, "lenient-" ones with what cannot be used left
// out and one warning; every other one is refused whole, leaving the scene's list.
TEST_F(BannerConfigCorpusTest, EveryKeptConfigurationIsUsedLeftOutOfOrRefused) {
    const fs::path corpus = fs::path(AVATAR_SOURCE_DIR) / "fuzz" / "corpus" / "banners";
    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(corpus)) documents.push_back(entry.path());
    ASSERT_FALSE(documents.empty()) << corpus;
    for (const fs::path& document : documents) {
        SCOPED_TRACE(document.filename().string());
        // Pictures that no configuration names are removed at each start.
        StorePicture(1, Png(60, 10, engine::Color::white()));
        StorePicture(2, "not a picture");
        std::ifstream in(document, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string name = document.filename().string();
        const bool valid = name.starts_with("valid-");
        const bool lenient = name.starts_with("lenient-");
        std::string error;
        const auto config = OfflineAds::ReadConfig(text, "English", &error);
        EXPECT_EQ(config.has_value(), valid || lenient) << error;
        if (config) {
            EXPECT_EQ(config->warning.empty(), valid) << config->warning;
            EXPECT_LE(config->banners.size(), OfflineAds::kMaxBanners);
        }

        engine::Debug::ClearLines();
        Store(OfflineAds::kConfigFile, text);
        Start({Default(99, SpriteOf(60, 10))}, /*check=*/false);
        if (config) {
            EXPECT_EQ(ads->currentVersion, config->version);
            EXPECT_EQ(CountLogged("House banners: bannersConfig.json: "), lenient ? 1 : 0);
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
