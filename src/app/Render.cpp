#include "app/Render.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "files/AvatarFile.h"
#include "files/RenderScene.h"
#include "files/TransparencyCapture.h"
#include "model/Layer.h"
#include "model/Layers.h"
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
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace fs = std::filesystem;

namespace {

// How long the export may take on the virtual clock before the command gives up.
constexpr int kMaxFrames = 100000;
// One frame per pause: the export's waits are 0.1 s and 0.5 s of game time.
constexpr float kFrameSeconds = 0.5f;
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
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// "dir/name.avatar" -> "dir/name_bg.bg", where a save keeps its background picture.
fs::path BackgroundFileOf(const fs::path& avatar) {
    fs::path bg = avatar;
    bg.replace_filename(avatar.stem().string() + "_bg.bg");
    return bg;
}

// A batch run draws nothing, so none of the avatar's part pictures has been
// decoded when the export asks for them, and it would decode them one after
// another on the main thread. Decoding them all first, on several cores,
// gives the export the same pictures in a fraction of the time. Each sprite
// decodes on one thread only, and the main thread waits for all of them.
void DecodePictures(const std::vector<Layer*>& layers) {
    std::vector<engine::Sprite*> pending;
    for (const Layer* layer : layers) {
        if (!layer) continue;
        for (const engine::Image* image : layer->GetImages())
            if (image && image->sprite && !image->sprite->isLoaded()) pending.push_back(image->sprite.get());
    }
    std::sort(pending.begin(), pending.end(), std::less<engine::Sprite*>());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    // The largest first, so that no thread is left with a big one at the end.
    std::sort(pending.begin(), pending.end(), [](const engine::Sprite* a, const engine::Sprite* b) {
        return a->rect().width * a->rect().height > b->rect().width * b->rect().height;
    });
    const size_t threads =
        std::min<size_t>({pending.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    if (threads < 2) return;  // one picture decodes on demand as fast
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < pending.size(); i = next++) {
            try {
                pending[i]->texture();
            } catch (const std::exception&) {
                // Left undecoded: the export's own request tries again and reports it.
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers than asked for: the ones running and this thread share the work.
    }
    work();
    for (std::thread& t : pool) t.join();
}

void PrintErrors() {
    for (const engine::LogLine& line : engine::Debug::Lines())
        if (line.level == engine::LogLevel::Error) std::fprintf(stderr, "%s\n", line.text.c_str());
}

}  // namespace

int RunRender(const engine::CommandLine& o) {
    const auto started = std::chrono::steady_clock::now();
    engine::Debug::SetEcho(false);

    fs::path input = o.renderInput;
    const fs::path output = o.renderOutput;
    const std::string assetsDir = o.assetsDir.empty() ? AVATAR_DEFAULT_ASSETS_DIR : o.assetsDir;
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
        random ? std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{}) : ReadFile(input);
    if (!document) {
        std::fprintf(stderr, "render: cannot read the avatar file %s\n", input.c_str());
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

        // The avatar and its background picture go where the editor reads saves.
        const std::string text(document->begin(), document->end());
        bool copied = random || static_cast<bool>(files.WriteText(std::string(kSaveName) + ".avatar", text));
        if (auto bg = random ? std::nullopt : ReadFile(BackgroundFileOf(input)))
            copied = copied && static_cast<bool>(files.WriteBytes(std::string(kSaveName) + "_bg.bg", *bg));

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
        } else {
            DecodePictures(scene.layers->loadedParts);
            engine::TaskHandle task = scene.layers->StartCoroutine(TransparencyCapture::Screenshot(
                scene.layers, nullptr, nullptr, scene.layers->loadedParts, false));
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
        // The scene goes while the services are still installed.
        engine.Clear();
        platform = engine::Platform{};
    }
    return status;
}
