#include "app/App.h"
#include "app/Render.h"
#include "app/Serve.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/AboutScene.h"
#include "app/EditorScene.h"
#include "app/Installation.h"
#include "app/MotionSwitch.h"
#include "app/PluginTexts.h"
#include "app/ProcessEnd.h"
#include "editor/Layers.h"
#include "files/AvatarFile.h"
#include "files/DesktopAvatarFiles.h"
#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "localisation/Toast.h"
#include "platform/Platform.h"
#include "platform/ads/AdUnitIds.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FocusSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/engine/script/ScriptDriver.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/plugins/DesktopClipboard.h"
#include "platform/plugins/DesktopShare.h"
#include "platform/plugins/DesktopUrlOpener.h"
#include "platform/plugins/FileChooser.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlPaths.h"
#include "platform/sdl/SdlWindowHost.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/Clipboard.h"
#include "platform/services/CurlDownloader.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "platform/services/SystemNetwork.h"
#include "screens/VKButton.h"

using namespace engine;

namespace {

// Addresses the app's screens open: settings of the app (--privacy-link and
// --maker-link), with placeholders on a domain reserved for examples until the
// maker's own pages are set.
const char* const kPrivacyPage = "https://example.org/avatar-maker/privacy";
const char* const kMakerPage = "https://example.org/avatar-maker/maker";

// The services of one run, installed into Platform for the subsystems.
struct Services {
    std::unique_ptr<Settings> settings;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<FileStore> cache;
    std::unique_ptr<ResourceStore> resources;
    std::unique_ptr<CurlDownloader> downloads;
    Engine& engine;
    int downloadPoller;

    Services(Engine& e, const std::string& dataDir, const std::filesystem::path& cacheDir,
             const std::string& assetsDir)
        : settings(std::make_unique<Settings>(Settings::PathIn(dataDir))),
          files(std::make_unique<FileStore>(dataDir)),
          cache(std::make_unique<FileStore>(cacheDir)),
          resources(std::make_unique<ResourceStore>(assetsDir)),
          downloads(std::make_unique<CurlDownloader>()),
          engine(e),
          // Finished downloads reach the main thread once per frame, before the tasks waiting for them.
          downloadPoller(e.AddPoller([d = downloads.get()] { d->Poll(); })) {
        Platform& p = Platform::Get();
        p.settings = settings.get();
        p.files = files.get();
        p.cache = cache.get();
        p.resources = resources.get();
        p.downloads = downloads.get();
    }
    ~Services() {
        engine.RemovePoller(downloadPoller);
        Platform::Get() = Platform{};
    }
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

// The window, named and pictured as the desktop's entry for the app is: the
// app's name in the user's language, its icon, and the application id as its
// class, by which the desktop tells which entry the window belongs to.
std::unique_ptr<Host> OpenWindow(Engine& engine, const CommandLine& o, const std::string& assetsDir) {
    std::string title = "Avatar Maker";
    try {
        title = Local::getInstance().getText(Keys::appname);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("The window keeps its English title: ") + e.what());
    }
    auto window =
        std::make_unique<SdlWindowHost>(engine, o.screenWidth, o.screenHeight, title, Installation::kAppId);
    std::string why;
    const std::filesystem::path iconFile = std::filesystem::path(assetsDir) / "app" / "icon-128.png";
    if (auto bytes = AtomicFile::ReadAll(iconFile, &why, 1 << 20)) {
        DecodedImage icon = ImageCodec::DecodeImage(*bytes);
        if (icon.texture)
            window->SetIcon(*icon.texture);
        else
            why = icon.error;
    }
    if (!why.empty()) Debug::LogWarning("The window has no icon: " + iconFile.string() + ": " + why);
    if (o.virtualClock) window->UseVirtualClock();
    return window;
}

}  // namespace

int RunApp(const CommandLine& o) {
    if (o.render) return RunRender(o);
    if (o.serve) return RunServe(o);
    AdUnitIds adUnits;
    for (const auto& [name, id] : o.adUnits)
        if (!adUnits.Set(name, id)) {
            std::fprintf(stderr,
                         "--ad-unit: unknown ad unit \"%s\" (ANDROIDbannerId, ANDROIDinterstitialId, "
                         "ANDROIDrewardId, IOSbannerId, IOSinterstitialId or IOSrewardId)\n",
                         name.c_str());
            return 2;
        }
    if (o.random) return RunRandom(o);
    // A window's log goes to a file, and the terminal it was started from
    // shows only what needs attention. Headless runs (scripts, CI) keep
    // their whole log on the terminal, where their callers read it.
    if (!o.headless) {
        const std::filesystem::path logFile = Installation::LogFile();
        std::string why = "no home folder";
        if (!logFile.empty() && Debug::SetLogFile(logFile, &why)) {
            if (!o.verbose) Debug::SetEchoLevel(LogLevel::Warning);
        } else {
            Debug::LogWarning("No log file (" + logFile.string() + ": " + why +
                              "); the whole log goes to the terminal");
        }
    }
    std::string dataDir = o.dataDir.empty() ? DefaultDataDirectory() : o.dataDir;
    std::string assetsDir = Installation::AssetsFolder(o);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (!std::filesystem::is_directory(assetsDir))
        Debug::LogWarning("The packaged data folder " + assetsDir +
                          " is missing; build it with `cmake --build build --target avatar_assets`.");

    // Before any thread starts (the services' and the text's start threads).
    if (!o.headless) SdlWindowHost::NameWindowClass(Installation::kAppId);
    Engine engine;
    ApplyOptions(engine, o, dataDir);
    Services services(engine, dataDir, Installation::CacheFolder(o, dataDir), assetsDir);
    MotionSwitch::Apply(engine, o.reduceMotion);
    // What a crash left: temporary files of unfinished writes, and saves
    // stopped between their document and their picture.
    services.files->RemoveLeftoverTemporaries();
    services.cache->RemoveLeftoverTemporaries();
    AvatarFile::RecoverInterruptedSaves();
    SdlTextRasterizer text;
    engine.SetTextRasterizer(&text);

    std::unique_ptr<Host> host;
    try {
        if (o.headless)
            host = std::make_unique<HeadlessHost>(engine, o.screenWidth > 0 ? o.screenWidth : 1080,
                                                  o.screenHeight > 0 ? o.screenHeight : 1920);
        else
            host = OpenWindow(engine, o, assetsDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "%s\n"
                     "Run it headless with: avatar-maker --headless [--script FILE]\n"
                     "or in a virtual display with: xvfb-run avatar-maker\n",
                     e.what());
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
    SdlClipboard sdlClipboard;
    DesktopClipboard clipboard(engine, sdlClipboard);
    MemoryClipboard memoryClipboard;
    Platform::Get().clipboard = o.headless ? static_cast<Clipboard*>(&memoryClipboard) : &clipboard;
    // A headless run's dump shows what its clipboard holds: the media type and the size.
    if (o.headless)
        SceneDump::SetSection(engine, "clipboard", [&memoryClipboard] {
            return nlohmann::json{{"type", memoryClipboard.type()},
                                  {"bytes", memoryClipboard.bytes().size()}};
        });
    // Avatar files are opened and saved through the desktop's file chooser in
    // a window; a headless run's script answers it.
    FileChooser chooser(!o.headless);
    Platform::Get().fileChooser = &chooser;

    // The ad network, which acts only on the phone platforms, and the device's network.
    SimulatedAdNetwork ads(engine);
    ads.SetFill(AdKind::Banner, o.adFill.banner);
    ads.SetFill(AdKind::Interstitial, o.adFill.interstitial);
    ads.SetFill(AdKind::Rewarded, o.adFill.rewarded);
    SystemNetwork network;
    Platform::Get().ads = &ads;
    Platform::Get().adUnits = &adUnits;
    Platform::Get().network = &network;

    // Addresses open with the system in a window; a headless run only lists
    // and logs them.
    DesktopUrlOpener urlOpener;
    if (!o.headless)
        engine.application().urlOpener = [&urlOpener](const std::string& url) { urlOpener.Open(url); };
    VKButton::makerPage() = o.makerLink.empty() ? kMakerPage : o.makerLink;

    // The screens. The editor is the first; the objects of the screen on show
    // are what the services below are wired to.
    EditorSceneSettings editorSettings;
    editorSettings.bannerConfigLink = o.bannerConfig;
    editorSettings.pingAddress = o.pingAddress;
    // One privacy page for the consent panel and the About screen.
    const std::string privacyPage = o.privacyLink.empty() ? kPrivacyPage : o.privacyLink;
    editorSettings.privacyLink = privacyPage;
    EditorScene scene;
    engine.scenes().Register(kEditorSceneName, [&scene, &share, editorSettings](Engine& e) {
        scene = BuildEditorScene(e, editorSettings);
        Platform::Get().colorPicker = scene.colorPicker;
        // The plugin's own dialogs (share sheet, gallery alert, picture
        // prompt) speak the language of the table the screen was built with.
        const ShareTexts texts = ShareTextsFromTables();
        share->SetTexts(texts);
        // Tab follows the reading order of the language.
        e.focus().rightToLeft = texts.rightToLeft;
        if (scene.files) scene.files->fallbackFolder = share->galleryDir();
        if (scene.layers) scene.layers->galleryFolder = share->galleryDir();
    });
    engine.scenes().Register(kAboutSceneName, [&scene, privacyPage](Engine& e) {
        scene = EditorScene{};
        Platform::Get().colorPicker = nullptr;
        BuildAboutScene(e, AboutLinks{privacyPage});
    });
    engine.scenes().LoadSceneNow(engine, kEditorSceneName);
    if (services.settings->refused()) ShowLocalisedToast(Keys::settingsdamaged);
    // Edits made and left without a save of their own would be lost without a word.
    if (IoResult writable = services.files->CheckWritable(); !writable) {
        Debug::LogError("The data folder " + dataDir +
                        " cannot be written, so nothing is saved: " + writable.error);
        ShowLocalisedToast(Keys::datareadonly);
    }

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
        script->onAdFill = [&ads](const std::string& kind, bool fills) {
            const AdKind k = kind == "banner"         ? AdKind::Banner
                             : kind == "interstitial" ? AdKind::Interstitial
                                                      : AdKind::Rewarded;
            ads.SetFill(k, fills);
            Debug::Log("ad fill " + kind + (fills ? " yes" : " no"));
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
        if (!scene.layers) {
            Debug::Log("Dropped file " + path + " ignored: the editor is not on screen");
            return;
        }
        DecodedImage picture = SceneShare::LoadPicture(path);
        if (!picture.texture)
            Debug::LogWarning("Dropped file " + path + " is not a usable picture: " + picture.error);
        scene.layers->CustomBackgroundSelected(picture.texture ? "" : picture.error, picture.texture);
    });

    int status = 0;
    bool fileOpened = o.openFile.empty();
    for (;;) {
        if (!host->Step()) break;
        // After the first frame, once the editor has loaded the automatic
        // save, so that the named file is what the user sees.
        if (!fileOpened) {
            fileOpened = true;
            if (scene.files) scene.files->OpenFile(o.openFile);
        }
        urlOpener.Poll();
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
    // find the services; then the settings reach the disk. A headless run
    // then ends at once: taking the scene, the catalogue and the services
    // apart one object at a time only hands back memory that the system
    // takes back anyway (a window's run takes the long way, which closes the
    // desktop's dialogs it opened and the window).
    const bool endAtOnce = o.headless && !kLeakChecked;
    engine.Clear(/*forExit=*/endAtOnce);
    engine.application().urlOpener = nullptr;
    Platform::Get().share = nullptr;
    Platform::Get().colorPicker = nullptr;
    Platform::Get().clipboard = nullptr;
    SceneDump::SetSection(engine, "clipboard", nullptr);
    Platform::Get().ads = nullptr;
    Platform::Get().adUnits = nullptr;
    Platform::Get().network = nullptr;
    Platform::Get().fileChooser = nullptr;
    if (auto r = services.settings->Save(); !r) status = status ? status : 1;
    if (endAtOnce) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
