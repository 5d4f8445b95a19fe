#pragma once

// The small editor the avatar fuzzers load their inputs into: a background, a
// multiselect layer, a parent layer with two children, an optional layer and a
// few part pictures, with a background picture file in the data folder so
// that the custom-image marker is followed too. Made once for a whole run.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

inline void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string Png(int side, engine::Color color) {
    engine::Texture2D texture(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) texture.SetPixel(x, y, color);
    const std::vector<uint8_t> png = engine::ImageCodec::EncodePng(texture, 1);
    return std::string(png.begin(), png.end());
}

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
        Write(assets / "xml/avatar.xml", kCatalogue);
        std::string sizes;
        for (const char* title : kPictured)
            for (int n = 0; n < 3; ++n) {
                const std::string name = std::string(title) + "_" + std::to_string(n);
                Write(assets / "p" / (name + ".png"), Png(2, engine::Color::white()));
                Write(assets / "images" / (name + ".png"), Png(4, engine::Color(0.5f, 0.25f, 1, 0.5f)));
                sizes += name + " 4 " + std::to_string(n) + " " + std::to_string(2 * n) + "\n";
            }
        Write(assets / "images/sizes.txt", sizes);
        Write(root / "data" / "fuzz_bg.bg", Png(3, engine::Color(1, 0, 0, 1)));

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
