// The house banner in the editor screen's banner strip: the whole editor on
// the packaged data, headless, its configuration fetched from a server on
// 127.0.0.1 in this process, shown through ShowBanner as the ad placements
// will show it. Set AVATAR_KEEP_SHOTS=DIR to keep the screenshot.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "ads/OfflineAds.h"
#include "app/EditorScene.h"
#include "browser/TabViewController.h"
#include "editor/Layers.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/services/CurlDownloader.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/LoopbackServer.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LoopbackServer;

const engine::Color kBannerColor(0.95f, 0.45f, 0.1f, 1);

// A 640 x 100 banner: an orange field with a dark band at the left, so the
// strip's edges are easy to see on the screenshot.
std::string BannerPicture() {
    engine::Texture2D t(640, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 640; ++x)
            t.SetPixel(x, y, x < 100 ? engine::Color(0.2f, 0.15f, 0.35f, 1) : kBannerColor);
    const auto png = engine::ImageCodec::EncodePng(t, 6);
    return {png.begin(), png.end()};
}

class BannerStripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::BeginTest();
        settings = std::make_unique<engine::Settings>(engine::Settings::PathIn(data()));
        files = std::make_unique<engine::FileStore>(data());
        resources = std::make_unique<engine::ResourceStore>(AVATAR_DEFAULT_ASSETS_DIR);
        share = std::make_unique<engine::ScriptedShare>(engine);
        engine::Platform& p = engine::Platform::Get();
        p.settings = settings.get();
        p.files = files.get();
        p.resources = resources.get();
        p.downloads = &downloads;
        p.share = share.get();
        poller = engine.AddPoller([this] { downloads.Poll(); });
        engine.application().persistentDataPath = data();
        engine.SetTextRasterizer(&text);
    }
    void TearDown() override {
        engine.Clear();
        engine.RemovePoller(poller);
        testsupport::EndTest();
    }
    std::string data() const { return (dir.path() / "data").string(); }

    EditorScene Open(const std::string& configLink) {
        engine.Clear();
        EditorSceneSettings s;
        s.bannerConfigLink = configLink;
        EditorScene scene = BuildEditorScene(engine, s);
        engine::Platform::Get().colorPicker = scene.colorPicker;
        host.Step();
        return scene;
    }

    testsupport::TempDir dir{"banner-strip"};
    LoopbackServer server;
    engine::CurlDownloader downloads;
    engine::Engine engine;
    engine::HeadlessHost host{engine, 1080, 1920};
    engine::SdlTextRasterizer text;
    std::unique_ptr<engine::Settings> settings;
    std::unique_ptr<engine::FileStore> files;
    std::unique_ptr<engine::ResourceStore> resources;
    std::unique_ptr<engine::ScriptedShare> share;
    int poller = 0;
};

TEST_F(BannerStripTest, TheHouseBannerStandsOnTheEditorsBottomEdgeAboveEverything) {
    const nlohmann::json config = {{"version", 1},
                                   {"banners",
                                    {{{"id", 4},
                                      {"androidBundle", "com.maker.cats"},
                                      {"androidUrl", "https://example.org/cats"},
                                      {"banner", server.Url("/cats.png")}}}}};
    server.Route("/config", LoopbackServer::Reply{200, config.dump()});
    server.Route("/cats.png", LoopbackServer::Reply{200, BannerPicture()});

    // The first start fetches the configuration and stores it; the strip
    // had nothing to show when it began, and has the banner view from then on.
    EditorScene scene = Open(server.Url("/config"));
    ASSERT_NE(scene.offlineAds, nullptr);
    EXPECT_EQ(scene.layers->offlineAds, scene.offlineAds);
    EXPECT_EQ(scene.offlineAds->GetContainer()->gameObject()->name, "offlineAds");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!files->Exists(OfflineAds::kConfigFile) && std::chrono::steady_clock::now() < deadline) {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(files->Exists(OfflineAds::kConfigFile));
    EXPECT_NE(scene.offlineAds->bannerView, nullptr);

    // The next start has it from the start, and shows it once the ad placements ask for the strip.
    scene = Open("");
    OfflineAds* ads = scene.offlineAds;
    ASSERT_NE(ads->bannerView, nullptr);
    const float scale = ads->GetContainer()->scaleFactor();
    const int height =
        static_cast<int>(Layers::CalculateBannerHeight(engine.dpi, engine.screenHeight) / scale);
    ads->ShowBanner(height, 1);
    host.Step();
    host.Step();
    ASSERT_TRUE(ads->bannerView->gameObject()->activeInHierarchy());

    const engine::TexturePtr shot = host.CaptureScreen();
    if (const char* keep = std::getenv("AVATAR_KEEP_SHOTS")) {
        const auto png = engine::ImageCodec::EncodePng(*shot, 6);
        files->WriteBytes("strip.png", png);
        fs::copy_file(fs::path(data()) / "strip.png", fs::path(keep) / "banner-strip.png",
                      fs::copy_options::overwrite_existing);
    }
    // 640 x 100 at the strip's 165 pixels is 1056 wide: centred, 12 pixels in.
    const engine::Rect r = ads->bannerView->rectTransform().WorldRect();
    EXPECT_NEAR(r.y, 0, 0.5);
    EXPECT_NEAR(r.height, 165, 0.5);
    EXPECT_NEAR(r.x, 12, 0.5);
    EXPECT_NEAR(r.width, 1056, 0.5);
    auto near = [](engine::Color a, engine::Color b) {
        return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
    };
    EXPECT_TRUE(near(shot->GetPixel(540, 80), kBannerColor));
    EXPECT_TRUE(near(shot->GetPixel(1060, 160), kBannerColor));
    EXPECT_FALSE(near(shot->GetPixel(5, 80), kBannerColor)) << "the strip's margin shows the editor";
    EXPECT_FALSE(near(shot->GetPixel(540, 200), kBannerColor)) << "nothing of the banner above the strip";
    // On the desktop the strip is kept only while a house banner is on show:
    // the part browser now ends above it.
    EXPECT_GE(scene.tabViewController->rectTransform().WorldRect().y, 165 - 0.5f);

    // A tap on it reaches the banner, not the editor underneath.
    const engine::Vector2 p{540, 80};
    engine.input().QueuePointer({engine::PointerEvent::Type::Down, p});
    engine.input().QueuePointer({engine::PointerEvent::Type::Up, p});
    host.Step();
    EXPECT_EQ(engine.application().openedUrls, std::vector<std::string>{"https://example.org/cats"});

    ads->HideBanner();
    host.Step();
    EXPECT_FALSE(ads->bannerView->gameObject()->activeInHierarchy());
}

}  // namespace
