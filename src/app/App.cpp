#include "app/App.h"
#include "app/Render.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/EditorScene.h"
#include "editor/Layers.h"
#include "files/DesktopAvatarFiles.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/ScriptDriver.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/plugins/DesktopShare.h"
#include "platform/plugins/FileChooser.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlPaths.h"
#include "platform/sdl/SdlWindowHost.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/services/Clipboard.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

using namespace engine;

namespace {

// The services of one run, installed into Platform for the subsystems.
struct Services {
    std::unique_ptr<Settings> settings;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<ResourceStore> resources;

    Services(const std::string& dataDir, const std::string& assetsDir)
        : settings(std::make_unique<Settings>(Settings::PathIn(dataDir))),
          files(std::make_unique<FileStore>(dataDir)),
          resources(std::make_unique<ResourceStore>(assetsDir)) {
        Platform& p = Platform::Get();
        p.settings = settings.get();
        p.files = files.get();
        p.resources = resources.get();
    }
    ~Services() { Platform::Get() = Platform{}; }
};

void ApplyOptions(Engine& engine, const CommandLine& o, const std::string& dataDir) {
    ApplicationInfo& app = engine.application();
    app.persistentDataPath = dataDir;
    app.platform = o.platform;
    app.systemLanguage = o.language;
    app.region = o.region;
    engine.dpi = o.dpi;
    if (o.seed)
        engine.random().Seed(*o.seed);
    else
        engine.random().Seed(
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

}  // namespace

int RunApp(const CommandLine& o) {
    if (o.render) return RunRender(o);
    if (o.random) return RunRandom(o);
    std::string dataDir = o.dataDir.empty() ? DefaultDataDirectory() : o.dataDir;
    std::string assetsDir = o.assetsDir.empty() ? AVATAR_DEFAULT_ASSETS_DIR : o.assetsDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!std::filesystem::is_directory(assetsDir))
        Debug::LogWarning("The packaged data folder " + assetsDir +
                          " is missing; build it with `cmake --build build --target avatar_assets`.");

    Engine engine;
    ApplyOptions(engine, o, dataDir);
    Services services(dataDir, assetsDir);
    SdlTextRasterizer text;
    engine.SetTextRasterizer(&text);

    std::unique_ptr<Host> host;
    try {
        if (o.headless)
            host = std::make_unique<HeadlessHost>(engine, o.screenWidth > 0 ? o.screenWidth : 1080,
                                                  o.screenHeight > 0 ? o.screenHeight : 1920);
        else
            host = std::make_unique<SdlWindowHost>(engine, o.screenWidth, o.screenHeight, "Avatar Maker");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\nRun headless with: avatar-maker --headless [--script FILE]\n", e.what());
        return 1;
    }

    std::unique_ptr<ScriptDriver> script;
    if (!o.script.empty()) {
        script = std::make_unique<ScriptDriver>(*host);
        script->encodePng = [](const Texture2D& frame) { return ImageCodec::EncodePng(frame); };
        if (!script->Load(o.script)) {
            std::fprintf(stderr, "%s\n", script->error().c_str());
            return 2;
        }
    }

    // The sharing plugin: the desktop one in a window, the scripted one headless.
    std::unique_ptr<SceneShare> share;
    if (o.headless)
        share = std::make_unique<ScriptedShare>(engine, o.galleryDir);
    else
        share = std::make_unique<DesktopShare>(engine, o.galleryDir);
    Platform::Get().share = share.get();
    // A window uses the desktop's clipboard; a headless run has one of its own,
    // so that a copied avatar code can be pasted again in a script.
    SdlClipboard clipboard;
    MemoryClipboard memoryClipboard;
    Platform::Get().clipboard = o.headless ? static_cast<Clipboard*>(&memoryClipboard) : &clipboard;
    // Avatar files are opened and saved through the desktop's file chooser in
    // a window; a headless run's script answers it.
    FileChooser chooser(!o.headless);
    Platform::Get().fileChooser = &chooser;

    EditorScene scene = BuildEditorScene(engine);
    Platform::Get().colorPicker = scene.colorPicker;
    if (scene.files) scene.files->fallbackFolder = share->galleryDir();

    if (script) {
        // pick answers the file chooser when it is open, else the picture picker.
        script->onPick = [&share, &chooser](std::optional<std::string> file) {
            if (chooser.pending()) {
                if (file)
                    chooser.Answer(*file);
                else
                    chooser.Cancel();
            } else if (file) {
                share->AnswerPick(*file);
            } else {
                share->AnswerPickCancelled();
            }
        };
        script->onClipboard = [](const std::string& text) {
            if (Clipboard* c = Platform::Get().clipboard) c->SetText(text);
        };
    }
    // An avatar file dropped on the window answers an open chooser, or else
    // opens at once. A picture answers an open picker, or else becomes the
    // custom background straight away.
    host->onFileDropped.AddListener([&share, &scene, &chooser](const std::string& path) {
        if (DesktopAvatarFiles::IsAvatarFile(path)) {
            if (chooser.pending() && chooser.mode() == FileChooser::Mode::Open)
                chooser.Answer(path);
            else if (scene.files)
                scene.files->OpenFile(path);
            return;
        }
        if (share->pickPending()) {
            share->AnswerPick(path);
            return;
        }
        DecodedImage picture = SceneShare::LoadPicture(path);
        if (!picture.texture)
            Debug::LogWarning("Dropped file " + path + " is not a usable picture: " + picture.error);
        scene.layers->CustomBackgroundSelected(picture.texture ? "" : picture.error, picture.texture);
    });

    int status = 0;
    for (;;) {
        if (!host->Step()) break;
        if (script) {
            if (!script->Tick()) {
                status = script->exitStatus();
                if (status != 0) std::fprintf(stderr, "%s\n", script->error().c_str());
                break;
            }
        } else if (o.headless && engine.time().time >= 1.0) {
            break;
        }
    }
    // The scene goes first, so that components saving on destruction still
    // find the services; then the settings reach the disk.
    engine.Clear();
    Platform::Get().share = nullptr;
    Platform::Get().colorPicker = nullptr;
    Platform::Get().clipboard = nullptr;
    Platform::Get().fileChooser = nullptr;
    if (auto r = services.settings->Save(); !r) status = status ? status : 1;
    return status;
}
