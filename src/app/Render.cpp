#include "app/Render.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RenderScene.h"
#include "editor/Layers.h"
#include "files/AvatarFile.h"
#include "files/TransparencyCapture.h"
#include "model/Catalogue.h"
#include "model/Layer.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Image.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/plugins/NativeShare.h"
#include "platform/sdl/SdlPaths.h"
#include "platform/services/AtomicFile.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ParallelDecode.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace fs = std::filesystem;

namespace {

// How long the export may take on the virtual clock before the command gives up.
constexpr int kMaxFrames = 100000;
// One frame per pause: the export's waits are 0.1 s and 0.5 s of game time.
constexpr float kFrameSeconds = 0.5f;
// The exit status when memory ran out.
constexpr int kOutOfMemory = 3;
// The name the avatar file gets in the editor's data folder.
const char* const kSaveName = "render";

// The sharing plugin of a batch run: the gallery is the output file, and the
// completions come in the frame after the call, as on a phone.
class RenderShare : public engine::NativeShare {
  public:
    explicit RenderShare(fs::path output) : output_(std::move(output)) {}

    void ShowToast(const std::string& text, ToastLength) override { toasts.push_back(text); }
    void ShowAlert(const std::string&, const std::string&, const std::string& buttonLabel,
                   std::function<void(const std::string&)> onButtonPressed) override {
        Later([onButtonPressed, buttonLabel] {
            if (onButtonPressed) onButtonPressed(buttonLabel);
        });
    }
    void PickImage(float, engine::Vector2, PickCallback onPicked) override {
        Later([onPicked] {
            if (onPicked) onPicked("no picker in a batch run", nullptr);
        });
    }
    void SaveToGallery(const engine::Texture2D& texture, std::function<void(bool)> onFinished) override {
        const std::vector<uint8_t> png =
            engine::ImageCodec::EncodePng(texture, TransparencyCapture::kPngCompression);
        engine::IoResult result = png.empty() ? engine::IoResult::Failure("the picture could not be encoded")
                                              : engine::AtomicFile::Write(output_, png);
        if (!result) error = result.error;
        written = static_cast<bool>(result);
        width = texture.width();
        height = texture.height();
        Later([onFinished, ok = written] {
            if (onFinished) onFinished(ok);
        });
    }
    void ShareFile(const std::string&, const std::string&, const std::vector<std::string>&, engine::Vector2,
                   std::function<void(bool)> onFinished) override {
        Later([onFinished] {
            if (onFinished) onFinished(false);
        });
    }

    bool pending() const { return !queue_.empty(); }
    // Delivers the completions of the calls made so far.
    void Deliver() {
        auto due = std::move(queue_);
        queue_.clear();
        for (auto& fn : due) engine::Engine::Guard("plugin completion", fn);
    }

    bool written = false;
    int width = 0;
    int height = 0;
    std::string error;
    std::vector<std::string> toasts;

  private:
    void Later(std::function<void()> fn) { queue_.push_back(std::move(fn)); }

    fs::path output_;
    std::vector<std::function<void()>> queue_;
};

// A private data folder for the run, removed afterwards: the editor's
// automatic saves must not touch the user's own avatar.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "avatar-render-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() { Remove(); }
    void Remove() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
        path_.clear();
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// "dir/name.avatar" -> "dir/name_bg.bg", where a save keeps its background picture.
fs::path BackgroundFileOf(const fs::path& avatar) {
    fs::path bg = avatar;
    bg.replace_filename(avatar.stem().string() + "_bg.bg");
    return bg;
}

// A batch run draws nothing, so none of the avatar's part pictures has been
// decoded when the export asks for them, and it would decode them one after
// another on the main thread. Decoding them all first, on several cores,
// gives the export the same pictures in a fraction of the time.
void DecodePictures(const std::vector<Layer*>& layers) {
    std::vector<const engine::Sprite*> sprites;
    for (const Layer* layer : layers) {
        if (!layer) continue;
        for (const engine::Image* image : layer->GetImages())
            if (image && image->sprite) sprites.push_back(image->sprite.get());
    }
    engine::ParallelDecode::Sprites(std::move(sprites));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// The command's work is done and the process ends: freeing the pictures, the
// editor and the services one by one only hands back memory that the system
// takes back at once when the process goes. What must happen still happens:
// the output is flushed and the private data folder removed. Builds that
// check for leaks take the long way, so that the checks still see everything.
void EndProcess(int status, TemporaryFolder& data) {
    if (kLeakChecked) return;
    std::fflush(nullptr);
    data.Remove();
    std::_Exit(status);
}

// Whether the document's background entry asks for the user's own picture.
bool NamesCustomBackground(const std::string& text) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object() || !root.contains("parts") || !root["parts"].is_array()) return false;
    for (const nlohmann::json& entry : root["parts"]) {
        if (!entry.is_object() || entry.value("title", "") != Catalogue::kBackground) continue;
        const auto parts = entry.find("parts");
        if (parts == entry.end() || !parts->is_array()) continue;
        for (const nlohmann::json& n : *parts)
            if (n.is_number_integer() && n.get<int64_t>() == Layer::kCustomImage) return true;
    }
    return false;
}

bool LoggedError(const std::string& words) {
    for (const engine::LogLine& line : engine::Debug::Lines())
        if (line.level == engine::LogLevel::Error && line.text.find(words) != std::string::npos) return true;
    return false;
}

void PrintErrors() {
    for (const engine::LogLine& line : engine::Debug::Lines())
        if (line.level == engine::LogLevel::Error) std::fprintf(stderr, "%s\n", line.text.c_str());
}

int RenderAvatar(const engine::CommandLine& o);

}  // namespace

int RunRender(const engine::CommandLine& o) {
    // Memory runs out only on outside input the limits below did not foresee
    // (or on a machine far too small): the command says so and fails, rather
    // than ending in an abort.
    try {
        return RenderAvatar(o);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "render: out of memory while rendering %s\n", o.renderInput.c_str());
        return kOutOfMemory;
    }
}

namespace {

int RenderAvatar(const engine::CommandLine& o) {
    const auto started = std::chrono::steady_clock::now();
    engine::Debug::SetEcho(false);

    fs::path input = o.renderInput;
    const fs::path output = o.renderOutput;
    const std::string assetsDir = o.assetsDir.empty() ? AVATAR_DEFAULT_ASSETS_DIR : o.assetsDir;
    // The editor's own limit for avatar documents, checked before anything is read.
    std::string error;
    // The current avatar is the data folder's automatic save; a folder without
    // one (a first start) gets a random avatar instead.
    bool random = false;
    if (o.renderCurrent) {
        const fs::path dataDir =
            o.dataDir.empty() ? fs::path(engine::DefaultDataDirectory()) : fs::path(o.dataDir);
        input = dataDir / "autoSave.avatar";
        std::error_code ec;
        random = !fs::is_regular_file(input, ec);
        std::printf(random ? "render: no avatar saved in %s yet: a random one\n"
                           : "render: the current avatar of %s\n",
                    dataDir.c_str());
    }
    std::optional<std::vector<uint8_t>> document =
        random ? std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{})
               : engine::AtomicFile::ReadAll(input, &error, AvatarFile::kMaxDocumentBytes);
    if (!document) {
        std::fprintf(stderr, "render: cannot read the avatar file: %s\n", error.c_str());
        return 2;
    }
    if (!fs::is_directory(assetsDir)) {
        std::fprintf(stderr, "render: the packaged data folder %s is missing\n", assetsDir.c_str());
        return 2;
    }
    TemporaryFolder data;
    if (data.path().empty()) {
        std::fprintf(stderr, "render: cannot create a temporary data folder\n");
        return 2;
    }

    int status = 1;
    {
        engine::Engine engine;
        engine::ApplicationInfo& app = engine.application();
        app.persistentDataPath = data.path().string();
        app.platform = o.platform;
        app.systemLanguage = o.language;
        app.region = o.region;
        if (o.seed)
            engine.random().Seed(*o.seed);
        else
            engine.random().Seed(
                static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));

        engine::Settings settings(engine::Settings::PathIn(data.path()));
        engine::FileStore files(data.path());
        engine::ResourceStore resources(assetsDir);
        RenderShare share(output);
        engine::Platform& platform = engine::Platform::Get();
        platform.settings = &settings;
        platform.files = &files;
        platform.resources = &resources;
        platform.share = &share;
        // The scene goes while the services are still installed, also when
        // an exception (memory running out) leaves this block early.
        struct SceneFirst {
            engine::Engine& engine;
            ~SceneFirst() {
                engine.Clear();
                engine::Platform::Get() = engine::Platform{};
            }
        } sceneFirst{engine};

        // The avatar and its background picture go where the editor reads saves.
        const std::string text(document->begin(), document->end());
        bool copied = random || static_cast<bool>(files.WriteText(std::string(kSaveName) + ".avatar", text));
        // The picker's limit for pictures; a picture over it is not copied, as one the editor cannot read.
        const fs::path backgroundFile = BackgroundFileOf(input);
        std::error_code ec;
        if (!random && fs::exists(backgroundFile, ec)) {
            if (auto bg =
                    engine::AtomicFile::ReadAll(backgroundFile, &error, engine::DecodeLimits{}.maxFileBytes))
                copied =
                    copied && static_cast<bool>(files.WriteBytes(std::string(kSaveName) + "_bg.bg", *bg));
            else
                std::fprintf(stderr, "render: the background picture is not used: %s\n", error.c_str());
        }

        engine::HeadlessHost host(engine, 1080, 1920, /*render=*/false);
        host.frameDt = kFrameSeconds;
        RenderScene scene(engine);
        host.Step();  // the editor's start-up: catalogue and default parts

        // As a slot load: from a clear avatar, so every listed part is set.
        bool loaded = false;
        if (random) {
            scene.layers->RandomAvatar();
            loaded = true;
        } else {
            scene.layers->ClearAvatar();
            loaded = copied && AvatarFile::ApplyDocument(*scene.layers, text, kSaveName, false);
        }
        if (!copied) {
            std::fprintf(stderr, "render: cannot copy the avatar into the data folder %s\n",
                         data.path().c_str());
        } else if (!loaded) {
            std::fprintf(stderr, "render: %s is not an avatar document\n", input.c_str());
            status = 2;
        } else if (const Layer* background = scene.layers->layersDictionary.Find(Catalogue::kBackground);
                   background && NamesCustomBackground(text) &&
                   !background->IsSelected(Layer::kCustomImage)) {
            // The editor would show part 0 instead and say so; a picture of a
            // different avatar would be a failure reported as success here.
            PrintErrors();
            if (LoggedError("out of memory")) {
                std::fprintf(stderr, "render: out of memory for the background picture of %s\n",
                             input.c_str());
                status = kOutOfMemory;
            } else {
                std::fprintf(stderr, "render: the background picture of %s cannot be used\n", input.c_str());
                status = 2;
            }
        } else {
            DecodePictures(scene.layers->loadedParts);
            engine::TaskHandle task = scene.layers->StartCoroutine(TransparencyCapture::Screenshot(
                scene.layers, nullptr, nullptr, scene.layers->loadedParts, false,
                [layers = scene.layers](float x) { layers->UpdateProgress(x); }));
            for (int frame = 0; frame < kMaxFrames && (task.isRunning() || share.pending()); ++frame) {
                host.Step();
                share.Deliver();
            }
            if (share.written) {
                status = 0;
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                        .count();
                std::printf("render: wrote %s (%d x %d) in %.1f ms\n", output.c_str(), share.width,
                            share.height, ms);
            } else {
                for (const std::string& toast : share.toasts)
                    std::fprintf(stderr, "render: %s\n", toast.c_str());
                if (!share.error.empty()) std::fprintf(stderr, "render: %s\n", share.error.c_str());
                PrintErrors();
                std::fprintf(stderr, "render: no picture was written\n");
            }
        }
        // The process may end here, without freeing what it is about to drop;
        // otherwise the scene goes first, while the services are still installed.
        EndProcess(status, data);
    }
    return status;
}

}  // namespace
