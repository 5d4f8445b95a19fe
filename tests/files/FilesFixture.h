#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/RenderScene.h"
#include "editor/Layers.h"
#include "localisation/Local.h"
#include "model/Layer.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Image.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace filestest {

// Each fixture's folders are named after it.
class TempDir : public testsupport::TempDir {
  public:
    TempDir() : testsupport::TempDir("files") {}
};

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the editor asks of the sharing plugin. Completions are answered by the
// test, or at once for the gallery save when `autoAnswer` is set.
class FakeShare : public engine::NativeShare {
  public:
    struct Alert {
        std::string title, message, button;
    };
    std::vector<std::string> toasts;
    std::vector<Alert> alerts;
    std::function<void(const std::string&)> alertCallback;
    std::vector<engine::TexturePtr> gallery;  // copies of the saved textures
    bool gallerySucceeds = true;
    std::function<void(bool)> galleryCallback;
    std::string shareText, shareFile;
    int shares = 0;

    void ShowToast(const std::string& text, ToastLength) override { toasts.push_back(text); }
    void ShowAlert(const std::string& title, const std::string& message, const std::string& button,
                   std::function<void(const std::string&)> onButtonPressed) override {
        alerts.push_back({title, message, button});
        alertCallback = std::move(onButtonPressed);
    }
    void PickImage(float, engine::Vector2, PickCallback onPicked) override {}
    void SaveToGallery(const engine::Texture2D& texture, std::function<void(bool)> onFinished) override {
        gallery.push_back(std::make_shared<engine::Texture2D>(texture));
        galleryCallback = std::move(onFinished);
    }
    void ShareFile(const std::string& text, const std::string& filePath, const std::vector<std::string>&,
                   engine::Vector2, std::function<void(bool)>) override {
        shareText = text;
        shareFile = filePath;
        ++shares;
    }
    // Delivers the gallery save's completion, as the plugin does a frame later.
    void FinishGallerySave() {
        auto callback = std::move(galleryCallback);
        galleryCallback = nullptr;
        if (callback) callback(gallerySucceeds);
    }
    void PressAlertButton() {
        auto callback = std::move(alertCallback);
        alertCallback = nullptr;
        if (callback) callback(alerts.empty() ? "" : alerts.back().button);
    }
};

// A tiny packaged asset folder, written file by file before the store indexes it.
class AssetFolder {
  public:
    const std::filesystem::path& path() const { return dir_.path(); }

    void Text(const std::string& resource, const std::string& text) const {
        auto file = path() / resource;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    void Picture(const std::string& resource, const engine::Texture2D& texture) const {
        WriteBytes(path() / (resource + ".png"), engine::ImageCodec::EncodePng(texture, 1));
    }
    // A one-colour picture.
    void Png(const std::string& resource, int width, int height,
             engine::Color color = engine::Color::white()) const {
        engine::Texture2D texture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) texture.SetPixel(x, y, color);
        Picture(resource, texture);
    }
    // Previews p/title_0 .. p/title_{count-1} and part images of the given size.
    void Parts(const std::string& title, int count, int side = 8,
               engine::Color color = engine::Color::white()) const {
        for (int n = 0; n < count; ++n) {
            Png("p/" + title + "_" + std::to_string(n), 2, 2);
            Png("images/" + title + "_" + std::to_string(n), side, side, color);
        }
    }
    // The few table entries the avatar files and the export show.
    void Strings() const {
        Text("Localization/strings-en.xml",
             "<resources>"
             "<string name=\"avatarsaved\">Avatar saved</string>"
             "<string name=\"avatarloaded\">Avatar loaded</string>"
             "<string name=\"saved\">In the gallery now</string>"
             "<string name=\"addtext\">Look at my avatar! {0}</string>"
             "<string name=\"savefailed\">Couldn't save</string>"
             "<string name=\"avatardamaged\">Damaged avatar</string>"
             "<string name=\"datadamaged\">Damaged data</string>"
             "</resources>");
    }

  private:
    TempDir dir_;
};

// Services, an engine and the editor scene of the batch renderer. Tests write
// their assets first, then call Start() to index them and run the start-up.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Debug::SetEcho(false);
        engine::Debug::ClearLines();
        Layers::paddings.clear();
        assets.Strings();
    }
    void TearDown() override {
        engine.Clear();
        host.reset();
        Local::ResetInstance();
        engine::Platform::Get() = engine::Platform{};
        Layers::paddings.clear();
        engine::Debug::SetEcho(true);
    }

    // Indexes the assets, installs the services and runs the editor's first
    // frame; `render` draws frames (for screen captures).
    Layers* Start(bool render = false, int width = 1080, int height = 1920) {
        // Every start gets a data folder of its own, so that a table of cases
        // run in one test never sees the files of the case before.
        ++runs;
        store =
            std::make_unique<engine::ResourceStore>(packagedAssets.empty() ? assets.path() : packagedAssets);
        settings = std::make_unique<engine::Settings>(dataDir() / "settings.bin");
        files = std::make_unique<engine::FileStore>(dataDir());
        auto& platform = engine::Platform::Get();
        platform.resources = store.get();
        platform.settings = settings.get();
        platform.files = files.get();
        platform.share = &share;
        engine.application().persistentDataPath = dataDir().string();
        Local::ResetInstance();
        host = std::make_unique<engine::HeadlessHost>(engine, width, height, render);
        scene = std::make_unique<RenderScene>(engine);
        Step();
        return scene->layers;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) host->Step();
    }

    Layers& editor() { return *scene->layers; }
    Layer& L(const std::string& title) { return *editor().layersDictionary.Find(title); }
    std::filesystem::path dataDir() const { return data.path() / ("run" + std::to_string(runs)); }
    std::filesystem::path DataFile(const std::string& name) const { return dataDir() / name; }

    AssetFolder assets;
    // A built asset folder to start on instead of `assets`, when set.
    std::filesystem::path packagedAssets;
    TempDir data;
    FakeShare share;
    std::unique_ptr<engine::ResourceStore> store;
    std::unique_ptr<engine::Settings> settings;
    std::unique_ptr<engine::FileStore> files;
    engine::Engine engine;
    std::unique_ptr<engine::HeadlessHost> host;
    std::unique_ptr<RenderScene> scene;
    int runs = 0;
};

}  // namespace filestest
