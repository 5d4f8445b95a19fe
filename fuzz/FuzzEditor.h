#pragma once

// The small editor the avatar fuzzers load their inputs into: a background, a
// multiselect layer, a parent layer with two children, an optional layer and a
// few part pictures, with a background picture file in the data folder so
// that the custom-image marker is followed too. Made once for a whole run.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzCatalogue.h"
#include "editor/Layers.h"
#include "editor/RenderScene.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace fuzzeditor {

namespace fs = std::filesystem;

// Everything the editor needs, made once for the whole run.
struct Editor {
    fs::path root;
    std::unique_ptr<engine::ResourceStore> resources;
    std::unique_ptr<engine::Settings> settings;
    std::unique_ptr<engine::FileStore> files;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::HeadlessHost> host;
    std::unique_ptr<RenderScene> scene;

    Editor() {
        std::string pattern = (fs::temp_directory_path() / "avatar-load-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        const fs::path assets = root / "assets";
        WriteFiles(assets, root / "data");

        engine::Debug::SetEcho(false);
        resources = std::make_unique<engine::ResourceStore>(assets);
        settings = std::make_unique<engine::Settings>(root / "data" / "settings.bin");
        files = std::make_unique<engine::FileStore>(root / "data");
        engine::Platform& platform = engine::Platform::Get();
        platform.resources = resources.get();
        platform.settings = settings.get();
        platform.files = files.get();
        engine = std::make_unique<engine::Engine>();
        engine->application().persistentDataPath = (root / "data").string();
        host = std::make_unique<engine::HeadlessHost>(*engine, 1080, 1920, /*render=*/false);
        scene = std::make_unique<RenderScene>(*engine);
        host->Step();
    }
};

inline Editor* editor = nullptr;

inline void RemoveFolder() {
    std::error_code ec;
    if (editor) fs::remove_all(editor->root, ec);
}

// Makes the editor, and removes its folder when the run ends.
inline void Make() {
    editor = new Editor();
    std::atexit(RemoveFolder);
}

}  // namespace fuzzeditor
