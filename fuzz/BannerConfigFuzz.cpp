// Feeds arbitrary bytes to the house banners as their stored configuration:
// the reader, the platform filter and a few rotations of the banner view on
// whatever list comes out, with pictures for some of the ids on disk (one of
// them not a picture at all).
//
// Any crash, hang or memory error is a bug. A configuration refused by the
// reader must leave the scene's default list in use, which is checked after
// every input, and a refusal always says why; one that is read never names
// more banners than the cap.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ads/OfflineAds.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"

namespace {

namespace fs = std::filesystem;

std::string Png(int width, int height) {
    engine::Texture2D texture(width, height);
    const std::vector<uint8_t> png = engine::ImageCodec::EncodePng(texture, 1);
    return std::string(png.begin(), png.end());
}

struct Strip {
    fs::path root;
    std::unique_ptr<engine::FileStore> files;
    std::unique_ptr<engine::FileStore> cache;
    std::unique_ptr<engine::Engine> engine;
    engine::SpritePtr defaultPicture;
    const std::string picture = Png(6, 1);

    // Pictures for some ids (one not a picture at all), put back before every input since
    // each start removes those that its configuration does not name. Plain writes: the
    // store's synced replace would make the disk the bottleneck.
    void StorePictures() const {
        for (int id : {0, 1, 2, 7, -1})
            std::ofstream(root / "cache" / ("banner" + std::to_string(id) + ".banner"), std::ios::binary)
                << picture;
        std::ofstream(root / "cache" / "banner3.banner", std::ios::binary) << "not a picture";
    }

    Strip() {
        std::string pattern = (fs::temp_directory_path() / "banner-config-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        engine::Debug::SetEcho(false);
        files = std::make_unique<engine::FileStore>(root);
        cache = std::make_unique<engine::FileStore>(root / "cache");
        engine::Platform::Get().files = files.get();
        engine::Platform::Get().cache = cache.get();
        engine = std::make_unique<engine::Engine>();
        engine->application().persistentDataPath = root.string();
        engine->application().platform = engine::RuntimePlatform::Android;
        engine->application().systemLanguage = "Russian";
        engine->screenWidth = 400;
        engine->screenHeight = 800;
        auto texture = std::make_shared<engine::Texture2D>(6, 1);
        defaultPicture = engine::Sprite::Create(texture, engine::Rect(0, 0, 6, 1), {0.5f, 0.5f}, 40);
    }
};

Strip* strip = nullptr;

void RemoveFolder() {
    std::error_code ec;
    if (strip) fs::remove_all(strip->root, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    strip = new Strip();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto config = OfflineAds::ReadConfig(text, "Russian", &error);
    if (!config && error.empty()) __builtin_trap();
    if (config && config->pictures.size() != config->banners.size()) __builtin_trap();
    if (config && config->banners.size() > OfflineAds::kMaxBanners) __builtin_trap();
    strip->StorePictures();

    // A plain write: the store's synced replace would make the disk the bottleneck.
    std::ofstream(strip->root / OfflineAds::kConfigFile, std::ios::binary | std::ios::trunc) << text;
    engine::Engine& engine = *strip->engine;
    engine::GameObject* root = engine.CreateRoot("offlineAds");
    root->SetActive(false);
    auto* canvas = root->AddComponent<engine::Canvas>();
    auto* ads = root->AddComponent<OfflineAds>();
    ads->container = canvas;
    OfflineAds::Banner fallback;
    fallback.id = 99;
    fallback.cashedBanner = strip->defaultPicture;
    ads->defBanners = {fallback};
    root->SetActive(true);
    if (!config &&
        (ads->currentVersion != 0 || ads->currentBanners.size() != 1 || ads->currentBanners[0].id != 99))
        __builtin_trap();
    ads->ShowBanner(50, 4);
    engine.Frame(0.02f);
    ads->ShowBanner(30, 1);
    engine.Frame(0.02f);
    engine::Destroy(root);
    engine.Frame(0);
    engine::Debug::ClearLines();
    return 0;
}
