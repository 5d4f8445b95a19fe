// Feeds arbitrary bytes to the avatar document reader on a small editor: a
// background, a multiselect layer, a parent layer with two children, an
// optional layer and a few part pictures, with a background picture file
// beside the document so that the custom-image marker is followed too.
//
// Any crash, hang or memory error is a bug. A document refused as a whole
// must leave the avatar exactly as it was, which is checked after every input.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/RenderScene.h"
#include "editor/Layers.h"
#include "files/AvatarFile.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace {

namespace fs = std::filesystem;

const char* const kCatalogue =
    "<parts>"
    "<l file='background' z='0'/>"
    "<l file='hair' z='30' multiselect='true' colorize='true'/>"
    "<l file='head' z='10' tag='skin' colorize='true'>"
    "<l file='ears' z='5' tag='skin'/><l file='face' z='12' tag='skin'/>"
    "</l>"
    "<l file='glasses' z='40' nullable='true'/>"
    "</parts>";

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Png(int side, engine::Color color) {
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
        for (const char* title : {"background", "hair", "ears", "face", "glasses"})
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

Editor* editor = nullptr;

void RemoveFolder() {
    std::error_code ec;
    if (editor) fs::remove_all(editor->root, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    editor = new Editor();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Layers& layers = *editor->scene->layers;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A manual load clears first, so every input starts from about the same avatar.
    layers.ClearAvatar();
    const std::string before = AvatarFile::BuildDocument(layers);
    const bool applied = AvatarFile::ApplyDocument(layers, text, "fuzz", /*manual=*/true);
    if (!applied && AvatarFile::BuildDocument(layers) != before) __builtin_trap();
    // Destroyed image elements go at the end of a frame; the log would grow without end.
    editor->host->Step();
    engine::Debug::ClearLines();
    return 0;
}
