/*
 * Lets a test write stored state, start the banner component and step frames until something
 * happens. SetUp points the process-wide platform at the fixture's own stores and downloader, and
 * an engine poller drives the downloads during frames. Start replaces the component but keeps the
 * files, so a test can play a later launch on what an earlier one stored. RunUntil moves game time
 * and notes when requests reached the server, which RequestTimes then returns. The free functions
 * make the pictures, configuration text and default banners fed into all this.
 */
#pragma once

// House banners against a real HTTP server on 127.0.0.1 in this process,
// with the real web download, on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/OfflineAds.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/services/CurlDownloader.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/LoopbackServer.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

namespace adstest {

using testsupport::LoopbackServer;
using Reply = LoopbackServer::Reply;
using nlohmann::json;
using Banner = OfflineAds::Banner;

// SetUp gives the application this identifier. The bundles made by Element differ from it, so none
// of those banners names the running app.
constexpr const char* kSelf = "com.avatarmaker.app";

inline std::string Png(int width, int height, engine::Color color) {
    engine::Texture2D texture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) texture.SetPixel(x, y, color);
    const auto png = engine::ImageCodec::EncodePng(texture, 1);
    return {png.begin(), png.end()};
}

// No pixel is set, so tests can rely on the sprite's size but not on its colours.
inline engine::SpritePtr SpriteOf(int width, int height) {
    auto texture = std::make_shared<engine::Texture2D>(width, height);
    return engine::Sprite::Create(
        texture, engine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), {0.5f, 0.5f}, 40);
}

// A banner element of a configuration that every platform keeps.
inline json Element(int id, const std::string& picture) {
    // The id runs through every bundle and address, so a result shows which banner and platform it
    // came from: id 7 gives com.maker.other7 and /android/7.
    return {{"id", id},
            {"rate", 0.5},
            {"androidBundle", "com.maker.other" + std::to_string(id)},
            {"iosBundle", "com.maker.ios" + std::to_string(id)},
            {"androidUrl", "https://example.org/android/" + std::to_string(id)},
            {"iosUrl", "https://example.org/ios/" + std::to_string(id)},
            {"banner", picture}};
}

// Nothing is checked here, so a test can alter an element and still have it written out.
inline std::string Config(int version, const std::vector<json>& banners) {
    return json{{"version", version}, {"banners", banners}}.dump();
}

inline Banner Default(int id, engine::SpritePtr picture,
                      std::string androidUrl = "https://example.org/default") {
    Banner b;
    b.id = id;
    b.androidUrl = std::move(androidUrl);
    b.androidBundle = kSelf;  // the scene's list is never filtered
    b.cashedBanner = std::move(picture);
    return b;
}

class OfflineAdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::BeginTest();
        files = std::make_unique<engine::FileStore>(dir.path() / "data");
        cache = std::make_unique<engine::FileStore>(dir.path() / "cache");
        engine::Platform::Get().files = files.get();
        engine::Platform::Get().cache = cache.get();
        engine::Platform::Get().downloads = &downloads;
        // RunUntil counts on this: its zero-length frames are what let a pending download finish.
        poller = engine.AddPoller([this] { downloads.Poll(); });
        auto& app = engine.application();
        app.persistentDataPath = (dir.path() / "data").string();
        app.platform = engine::RuntimePlatform::Android;
        app.identifier = kSelf;
        app.systemLanguage = "English";
    }
    void TearDown() override {
        // The objects go first, while the poller, stores and downloader they may use still exist.
        engine.Clear();
        engine.RemovePoller(poller);
        testsupport::EndTest();
    }

    // A start of the component: on the strip's canvas, `width` canvas units wide.
    OfflineAds* Start(std::vector<Banner> defaults = {}, bool check = true, float width = 1080) {
        // The zero-length frame completes the removal without moving game time, so the old and new
        // components do not overlap.
        if (root) {
            engine::Destroy(root);
            engine.Frame(0);
        }
        // Screen and canvas reference get the same size, 1080 by 2160 for the default width, so
        // canvas units match screen pixels.
        engine.screenWidth = static_cast<int>(width);
        engine.screenHeight = static_cast<int>(width * 2);
        root = engine.CreateRoot("offlineAds");
        // Kept inactive until the fields are set, so the component starts with its canvas,
        // defaults and link in place.
        root->SetActive(false);
        auto* canvas = root->AddComponent<engine::Canvas>();
        canvas->referenceResolution = {width, width * 2};
        ads = root->AddComponent<OfflineAds>();
        ads->container = canvas;
        ads->defBanners = std::move(defaults);
        if (check) ads->configLink = server.Url("/config");
        root->SetActive(true);
        return ads;
    }

    // A failed assertion leaves only this helper; the calling test runs on.
    void Store(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(files->WriteText(name, bytes));
    }
    std::string Read(const std::string& name) const { return files->ReadText(name).value_or("(none)"); }
    bool Exists(const std::string& name) const { return files->Exists(name); }
    // Banner pictures, in the cache folder.
    static std::string PictureName(int id) { return "banner" + std::to_string(id) + ".banner"; }
    void StorePicture(int id, const std::string& bytes) {
        ASSERT_TRUE(cache->WriteText(PictureName(id), bytes));
    }
    std::string ReadPicture(int id) const { return cache->ReadText(PictureName(id)).value_or("(none)"); }
    bool PictureStored(int id) const { return cache->Exists(PictureName(id)); }

    // Steps frames until `done` holds: while a download is in flight the
    // clock stands still (so waits are measured exactly) and the real one
    // runs; otherwise each frame is a quarter of a second of game time.
    void RunUntil(const std::function<bool()>& done, double gameSeconds = 1000) {
        // Reaching a limit is not reported, so callers must check their condition afterwards. If
        // it already holds, no frame is stepped.
        const double until = engine.time().time + gameSeconds;
        // Game time cannot end the loop while a download hangs, so real time has to.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && engine.time().time < until && std::chrono::steady_clock::now() < deadline) {
            if (downloads.pending() > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                engine.Frame(0);
            } else {
                engine.Frame(0.25f);
            }
            Watch();
        }
    }
    void RunFor(double gameSeconds) {
        // Whole frames can overshoot: with no downloads, 1.1 seconds takes five frames, or 1.25
        // seconds.
        RunUntil([] { return false; }, gameSeconds);
    }
    // Game times at which a path was requested, noted by RunUntil.
    std::vector<double> RequestTimes(const std::string& path) { return requestTimes[path]; }
    bool Logged(const std::string& text) const { return engine::Debug::Contains(text); }
    // Counts matching lines, so a text repeated within one line counts once.
    int CountLogged(const std::string& text) const {
        int n = 0;
        for (const auto& line : engine::Debug::Lines())
            if (line.text.find(text) != std::string::npos) ++n;
        return n;
    }
    std::vector<int32_t> CurrentIds() const {
        std::vector<int32_t> ids;
        for (const Banner& b : ads->currentBanners) ids.push_back(b.id);
        return ids;
    }
    // Looks at the view's own flag, so a view under an inactive parent still counts as shown.
    bool ViewShown() const { return ads->bannerView && ads->bannerView->gameObject()->activeSelf(); }

    // Members are destroyed in reverse order: the engine goes before the downloader and stores,
    // and the folder goes last.
    testsupport::TempDir dir{"ads"};
    std::unique_ptr<engine::FileStore> files;
    std::unique_ptr<engine::FileStore> cache;
    LoopbackServer server;
    engine::CurlDownloader downloads;
    engine::Engine engine;
    int poller = 0;
    engine::GameObject* root = nullptr;
    OfflineAds* ads = nullptr;
    std::map<std::string, std::vector<double>> requestTimes;

  private:
    void Watch() {
        // The server lists all requests so far: with three seen and five listed, only the last two
        // are noted. One that arrives after the frame that started it still gets the right time,
        // since the clock stands still while its download is pending.
        const auto requests = server.Requests();
        for (size_t i = seen; i < requests.size(); ++i)
            requestTimes[requests[i].path].push_back(engine.time().time);
        seen = requests.size();
    }
    size_t seen = 0;
};

}  // namespace adstest
