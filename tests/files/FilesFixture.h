#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/Layers.h"
#include "editor/RenderScene.h"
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
#include "support/AssetFolder.h"
#include "support/FakeShare.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

namespace filestest {

// Each fixture's folders are named after it.
class TempDir : public testsupport::TempDir {
  public:
    TempDir() : testsupport::TempDir("files") {}
};

using testsupport::WriteBytes;

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using testsupport::FakeShare;

using testsupport::AssetFolder;

// The few table entries the avatar files, the export and the editor's undo offers show.
inline void WriteStrings(const testsupport::AssetFolder& assets) {
    assets.Text("Localization/strings-en.xml",
                "<resources>"
                "<string name=\"avatarsaved\">Avatar saved</string>"
                "<string name=\"avatarloaded\">Avatar loaded</string>"
                "<string name=\"saved\">In the gallery now</string>"
                "<string name=\"addtext\">Look at my avatar! {0}</string>"
                "<string name=\"savefailed\">Couldn't save</string>"
                "<string name=\"avatardamaged\">Damaged avatar</string>"
                "<string name=\"datadamaged\">Damaged data</string>"
                "<string name=\"avatarcleared\">Avatar cleared</string>"
                "<string name=\"layercleared\">Layer cleared</string>"
                "<string name=\"undobutton\">Undo</string>"
                "</resources>");
}

// Services, an engine and the editor scene of the batch renderer. Tests write
// their assets first, then call Start() to index them and run the start-up.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::BeginTest();
        WriteStrings(assets);
    }
    void TearDown() override {
        engine.Clear();
        host.reset();
        testsupport::EndTest();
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
    // Starts on the packaged catalogue instead of the small test one; false
    // (and nothing started) when the build has no packaged data.
    bool StartOnPackagedData() {
        const std::filesystem::path packaged = AVATAR_DEFAULT_ASSETS_DIR;
        if (!std::filesystem::exists(packaged / "xml" / "avatar.xml")) return false;
        packagedAssets = packaged;
        Start();
        return true;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) host->Step();
    }

    Layers& editor() { return *scene->layers; }
    Layer& L(const std::string& title) { return *editor().layersDictionary.Find(title); }
    std::filesystem::path dataDir() const { return data.path() / ("run" + std::to_string(runs)); }
    std::filesystem::path DataFile(const std::string& name) const { return dataDir() / name; }
    // The data folder the next Start() gives its run, for files a test puts there first.
    std::filesystem::path nextDataDir() const { return data.path() / ("run" + std::to_string(runs + 1)); }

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
