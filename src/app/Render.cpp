#include "app/Render.h"

#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Installation.h"
#include "app/ProcessEnd.h"
#include "editor/Layers.h"
#include "editor/RenderScene.h"
#include "files/AvatarDescription.h"
#include "files/AvatarFile.h"
#include "files/AvatarPicture.h"
#include "files/ExportChoices.h"
#include "files/LayeredExport.h"
#include "files/TransparencyCapture.h"
#include "model/AvatarSnapshot.h"
#include "model/Catalogue.h"
#include "model/Layer.h"
#include "model/RandomChoices.h"
#include "model/SeededRandom.h"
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

// The current avatar is the data folder's automatic save; nothing (and a word
// that a random one is drawn instead) when the folder has none yet.
std::optional<fs::path> CurrentAvatarFile(const engine::CommandLine& o) {
    const fs::path dataDir =
        o.dataDir.empty() ? fs::path(engine::DefaultDataDirectory()) : fs::path(o.dataDir);
    const fs::path current = dataDir / (std::string(AvatarFile::kAutoSave) + ".avatar");
    std::error_code ec;
    if (!fs::is_regular_file(current, ec)) {
        std::printf("render: no avatar saved in %s yet: a random one\n", dataDir.c_str());
        return std::nullopt;
    }
    std::printf("render: the current avatar of %s\n", dataDir.c_str());
    return current;
}

// How long the export may take on the virtual clock before the command gives up.
constexpr int kMaxFrames = 100000;
// One frame per pause: the export's waits are 0.1 s and 0.5 s of game time.
constexpr float kFrameSeconds = 0.5f;
// The exit status when memory ran out.
constexpr int kOutOfMemory = 3;
// The name the avatar file gets in the editor's data folder.
const char* const kSaveName = "render";
// A seed list's limits: far beyond any batch, short of filling the memory.
constexpr size_t kMaxSeedListBytes = size_t{16} << 20;
constexpr size_t kMaxSeeds = 1'000'000;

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
        SaveToGallery(texture, {}, std::move(onFinished));
    }
    void SaveToGallery(const engine::Texture2D& texture, const engine::png::PictureText& text,
                       std::function<void(bool)> onFinished) override {
        const std::vector<uint8_t> png = AvatarPicture::Encode(texture, text);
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
    // The next export goes to another file; what the last one reported is forgotten.
    void Retarget(fs::path output) {
        output_ = std::move(output);
        written = false;
        width = height = 0;
        error.clear();
        toasts.clear();
    }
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

// The words the avatar's exported picture carries, on a line of their own
// (after the label, for one avatar of several). The line goes out at once, so
// that the lines of workers writing side by side never run into each other.
void PrintDescription(const LayerDictionary& layers, bool transparent, const std::string& label) {
    const std::string description = AvatarDescription::Describe(layers, !transparent).description;
    if (label.empty())
        std::printf("%s\n", description.c_str());
    else
        std::printf("%s: %s\n", label.c_str(), description.c_str());
    std::fflush(stdout);
}

void PrintErrors() {
    for (const engine::LogLine& line : engine::Debug::Lines())
        if (line.level == engine::LogLevel::Error) std::fprintf(stderr, "%s\n", line.text.c_str());
}

int RenderAvatar(const engine::CommandLine& o);

// Writes the avatar's layers into `folder` and says so; false (and why) when they were not written.
bool WriteLayers(const Layers& layers, bool transparent, const fs::path& folder,
                 std::chrono::steady_clock::time_point started) {
    const LayeredExport::Plan plan = LayeredExport::PlanOf(layers, transparent);
    if (engine::IoResult r = LayeredExport::Export(plan, folder); !r) {
        std::fprintf(stderr, "render: the layers were not written: %s\n", r.error.c_str());
        return false;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("render: wrote %zu layers, %s and %s to %s in %.1f ms\n", plan.entries.size(),
                LayeredExport::kManifest, LayeredExport::kOpenRaster, folder.c_str(), ms);
    return true;
}

// A seed for a new random avatar each time.
std::string MadeUpSeed() {
    char made[32];
    std::snprintf(
        made, sizeof made, "%llx",
        static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count()));
    return made;
}

// The colours of the random avatars the command line asks for.
RandomColors ColorsOf(const engine::CommandLine& o) {
    return RandomColorsFromName(o.renderColors).value_or(RandomColors::Any);
}

}  // namespace

int RunRender(const engine::CommandLine& o) {
    // Memory runs out only on outside input the limits below did not foresee
    // (or on a machine far too small): the command says so and fails, rather
    // than ending in an abort.
    try {
        // Seeds, several avatars and export choices take the batch path; one
        // avatar file (or the current avatar) into one picture stays exactly
        // as it always was.
        if (!o.renderIsPlain()) return RunRenderJobs(o);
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
    const std::string assetsDir = Installation::AssetsFolder(o);
    // The editor's own limit for avatar documents, checked before anything is read.
    std::string error;
    // A folder without a current avatar (a first start) gets a random one.
    bool random = false;
    if (o.renderCurrent) {
        const std::optional<fs::path> current = CurrentAvatarFile(o);
        random = !current;
        if (current) input = *current;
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
            const RandomColors colors = ColorsOf(o);
            if (o.renderSeed) {
                scene.layers->SeededAvatar(*o.renderSeed, colors);
            } else {
                RandomChoices::SetColors(colors);
                scene.layers->RandomAvatar();
            }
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
        } else if (o.renderDescribe && output.empty()) {
            PrintDescription(scene.layers->layersDictionary, false, "");
            status = 0;
        } else if (o.renderLayers) {
            if (o.renderDescribe) PrintDescription(scene.layers->layersDictionary, false, "");
            DecodePictures(scene.layers->loadedParts);
            status = WriteLayers(*scene.layers, false, output, started) ? 0 : 1;
        } else {
            if (o.renderDescribe) PrintDescription(scene.layers->layersDictionary, false, "");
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

// ================================================================ batches, seeds, choices

namespace {

struct RenderJob {
    // What the messages call it: the file or the seed.
    std::string label;
    // An avatar file, or else the seed of a random avatar.
    std::optional<fs::path> file;
    std::string seed;
    RandomColors colors = RandomColors::Any;
    fs::path output;
};

// Outcomes of one job, as the workers report them.
enum JobStatus : uint8_t { kWritten = 0, kFailed = 1, kBadInput = 2, kNotRun = 255 };

// A seed's picture is named after the seed where the seed is a plain file
// name, and otherwise after its safe characters and its hash, so that two
// different seeds never share a name by accident. A long seed keeps only its
// first characters before the hash: a file name has at most 255 bytes, with
// room left for the numbering of repeats and a write's temporary name.
constexpr size_t kMaxSeedNameChars = 120;

std::string SeedFileName(const std::string& seed) {
    std::string name;
    for (unsigned char c : seed)
        name += (std::isalnum(c) || c == '-' || c == '_' || c == '.') ? static_cast<char>(c) : '_';
    if (name.size() > kMaxSeedNameChars) name.resize(kMaxSeedNameChars);
    if (name.empty() || name != seed || name[0] == '.') {
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx",
                      static_cast<unsigned long long>(SeededRandom::Hash(seed)));
        name = (name.empty() || name[0] == '.' ? "seed" + name : name) + "-" + std::string(hash, 8);
    }
    return name;
}

std::optional<std::vector<RenderJob>> PlanJobs(const engine::CommandLine& o) {
    std::vector<RenderJob> jobs;
    const RandomColors colors = ColorsOf(o);
    for (const std::string& input : o.renderInputs) jobs.push_back({input, fs::path(input), {}, colors, {}});
    if (o.renderCurrent) {
        // Without a current avatar, a random one (the --seed's), as the plain form draws it.
        if (const std::optional<fs::path> current = CurrentAvatarFile(o)) {
            jobs.push_back({current->string(), *current, {}, colors, {}});
        } else {
            jobs.push_back(
                {"a random avatar", std::nullopt, o.renderSeed.value_or(MadeUpSeed()), colors, {}});
        }
    } else if (o.renderSeed) {
        jobs.push_back({"seed \"" + *o.renderSeed + "\"", std::nullopt, *o.renderSeed, colors, {}});
    }
    if (!o.renderSeedsFile.empty()) {
        // Read no further than a list may be long, so that a device or a huge
        // file is refused at once instead of filling the memory.
        std::string error;
        const std::optional<std::vector<uint8_t>> list =
            engine::AtomicFile::ReadAll(o.renderSeedsFile, &error, kMaxSeedListBytes);
        if (!list) {
            std::fprintf(stderr, "render: cannot read the seed list %s: %s\n", o.renderSeedsFile.c_str(),
                         error.c_str());
            return std::nullopt;
        }
        const std::string_view text(reinterpret_cast<const char*>(list->data()), list->size());
        size_t seeds = 0;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string line(text.substr(start, end - start));
            start = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (++seeds > kMaxSeeds) {
                std::fprintf(stderr, "render: the seed list %s holds more than %zu seeds; split it up\n",
                             o.renderSeedsFile.c_str(), kMaxSeeds);
                return std::nullopt;
            }
            jobs.push_back({"seed \"" + line + "\"", std::nullopt, std::move(line), colors, {}});
        }
        if (jobs.empty()) {
            std::fprintf(stderr, "render: the seed list %s holds no seed\n", o.renderSeedsFile.c_str());
            return std::nullopt;
        }
    }

    // Descriptions alone: no picture goes anywhere.
    if (o.renderOutput.empty()) return jobs;
    const fs::path output = o.renderOutput;
    if (jobs.empty()) {
        std::fprintf(stderr, "render: no avatar to render\n");
        return std::nullopt;
    }
    // One avatar's layers go into the folder itself.
    if (o.renderLayers) {
        jobs[0].output = output;
        return jobs;
    }
    std::error_code ec;
    const bool intoFolder = jobs.size() > 1 || !o.renderSeedsFile.empty() || fs::is_directory(output, ec) ||
                            (!o.renderOutput.empty() && o.renderOutput.back() == '/');
    if (!intoFolder) {
        jobs[0].output = output;
        return jobs;
    }
    fs::create_directories(output, ec);
    if (!fs::is_directory(output, ec)) {
        std::fprintf(stderr, "render: cannot make the output folder %s\n", output.c_str());
        return std::nullopt;
    }
    std::vector<std::string> stems;
    stems.reserve(jobs.size());
    for (const RenderJob& job : jobs)
        stems.push_back(job.file ? job.file->stem().string() : SeedFileName(job.seed));
    const std::vector<std::string> names = UniqueOutputNames(stems);
    for (size_t i = 0; i < jobs.size(); ++i) jobs[i].output = output / (names[i] + ".png");
    return jobs;
}

// Decodes the pictures on up to `threads` threads (the calling one included).
void DecodeAll(const std::vector<engine::SpritePtr>& sprites, size_t threads) {
    std::vector<const engine::Sprite*> pending;
    for (const auto& sprite : sprites)
        if (sprite) pending.push_back(sprite.get());
    engine::ParallelDecode::Sprites(std::move(pending), threads);
}

// One headless editor that renders avatar after avatar. Each starts from the
// editor exactly as it started (its snapshot), so a picture never depends on
// the avatars rendered before it in the same process.
class RenderSession {
  public:
    RenderSession(const std::string& assetsDir, const engine::CommandLine& o)
        : resources_(assetsDir), share_(fs::path()), describe_(o.renderDescribe) {
        app_ = &engine_.application();
        app_->platform = o.platform;
        app_->systemLanguage = o.language;
        app_->region = o.region;
        platform_.resources = &resources_;
        platform_.share = &share_;
        UseDataFolder();
        host_ = std::make_unique<engine::HeadlessHost>(engine_, 1080, 1920, /*render=*/false);
        host_->frameDt = kFrameSeconds;
        scene_ = std::make_unique<RenderScene>(engine_);
        host_->Step();  // the editor's start-up: catalogue and default parts
        pristine_ = AvatarSnapshot::Take(layers().layersDictionary);
    }
    ~RenderSession() {
        // The scene goes while the services are still installed.
        engine_.Clear();
        platform_ = engine::Platform{};
    }
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    bool ok() const { return !folder_->path().empty(); }
    // Whether each description line names its avatar (there are several).
    void LabelDescriptions(bool on) { labelled_ = on; }
    Layers& layers() { return *scene_->layers; }

    // A data folder of this process's own (a worker leaves its parent's alone).
    void UseDataFolder() {
        folder_ = std::make_unique<TemporaryFolder>();
        settings_ = std::make_unique<engine::Settings>(engine::Settings::PathIn(folder_->path()));
        files_ = std::make_unique<engine::FileStore>(folder_->path());
        app_->persistentDataPath = folder_->path().string();
        platform_.settings = settings_.get();
        platform_.files = files_.get();
    }
    void DropDataFolder() { folder_.reset(); }

    // Sets up every avatar of the batch as its render will, and decodes the
    // pictures they show, each once, on up to `threads` threads; they stay
    // decoded for the rest of the run (and for the workers, which share the
    // memory). An avatar that cannot be set up is left to its render to report.
    void DecodeShownBy(const std::vector<RenderJob>& jobs, size_t threads) {
        for (const RenderJob& job : jobs) {
            if (SetUp(job, /*report=*/false) != kWritten) continue;
            for (const Layer* layer : layers().loadedParts)
                for (const engine::Image* image : layer->GetImages())
                    if (image && image->sprite && !image->sprite->isLoaded()) Pin(image->sprite);
        }
        pristine_.Restore(layers().layersDictionary);
        DecodeAll(pinned_, threads);
        decoded_ = true;
    }

    // The editor as it started, then the job's avatar on it: its document (and
    // background picture) copied into the data folder and loaded as a slot,
    // or its seed's random avatar. kWritten when the avatar is set up; the
    // messages go to the error output only when `report` is set.
    JobStatus SetUp(const RenderJob& job, bool report) {
        pristine_.Restore(layers().layersDictionary);
        if (job.file) {
            // The editor's limits, as for a single render: 1 MiB for the document,
            // the picker's limit for its background picture.
            std::string error;
            std::optional<std::vector<uint8_t>> document =
                engine::AtomicFile::ReadAll(*job.file, &error, AvatarFile::kMaxDocumentBytes);
            if (!document) {
                if (report)
                    std::fprintf(stderr, "render: cannot read the avatar file %s: %s\n", job.file->c_str(),
                                 error.c_str());
                return kBadInput;
            }
            const std::string text(document->begin(), document->end());
            bool copied = static_cast<bool>(files_->WriteText(std::string(kSaveName) + ".avatar", text));
            const std::string bgName = std::string(kSaveName) + "_bg.bg";
            // A picture left by the avatar before must not stand in for this one's.
            files_->Delete(bgName);
            const fs::path backgroundFile = BackgroundFileOf(*job.file);
            std::error_code ec;
            if (fs::exists(backgroundFile, ec)) {
                if (auto bg = engine::AtomicFile::ReadAll(backgroundFile, &error,
                                                          engine::DecodeLimits{}.maxFileBytes))
                    copied = copied && static_cast<bool>(files_->WriteBytes(bgName, *bg));
                else if (report)
                    std::fprintf(stderr, "render: the background picture of %s is not used: %s\n",
                                 job.file->c_str(), error.c_str());
            }
            if (!copied) {
                if (report)
                    std::fprintf(stderr, "render: cannot copy %s into the data folder\n", job.file->c_str());
                return kFailed;
            }
            // As a slot load: from a clear avatar, so every listed part is set.
            layers().ClearAvatar();
            if (!AvatarFile::ApplyDocument(layers(), text, kSaveName, false)) {
                if (report) std::fprintf(stderr, "render: %s is not an avatar document\n", job.file->c_str());
                return kBadInput;
            }
        } else {
            layers().SeededAvatar(job.seed, job.colors);
        }
        return kWritten;
    }

    JobStatus Render(const RenderJob& job, const ExportChoices& choices, bool decodeOnThreads, bool quiet) {
        const auto started = std::chrono::steady_clock::now();
        engine::Debug::ClearLines();
        share_.Retarget(job.output);
        if (const JobStatus set = SetUp(job, /*report=*/true); set != kWritten) return set;
        if (describe_)
            PrintDescription(layers().layersDictionary, choices.transparent, labelled_ ? job.label : "");
        if (job.output.empty()) return kWritten;
        if (decodeOnThreads && !decoded_) DecodePictures(layers().loadedParts);
        if (choices.layers)
            return WriteLayers(layers(), choices.transparent, job.output, started) ? kWritten : kFailed;
        engine::TaskHandle task = layers().StartCoroutine(TransparencyCapture::Screenshot(
            &layers(), nullptr, nullptr, layers().loadedParts, false,
            [l = &layers()](float x) { l->UpdateProgress(x); }, choices));
        for (int frame = 0; frame < kMaxFrames && (task.isRunning() || share_.pending()); ++frame) {
            host_->Step();
            share_.Deliver();
        }
        if (!share_.written) {
            for (const std::string& toast : share_.toasts)
                std::fprintf(stderr, "render: %s\n", toast.c_str());
            if (!share_.error.empty()) std::fprintf(stderr, "render: %s\n", share_.error.c_str());
            PrintErrors();
            std::fprintf(stderr, "render: no picture was written for %s\n", job.label.c_str());
            return kFailed;
        }
        // The pictures of this avatar stay decoded for the next ones.
        if (!decoded_)
            for (const Layer* layer : layers().loadedParts)
                for (const engine::Image* image : layer->GetImages())
                    if (image && image->sprite) Pin(image->sprite);
        if (!quiet) {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            std::printf("render: wrote %s (%d x %d) in %.1f ms\n", job.output.c_str(), share_.width,
                        share_.height, ms);
        }
        return kWritten;
    }

  private:
    void Pin(const engine::SpritePtr& sprite) {
        if (pinnedSet_.insert(sprite.get()).second) pinned_.push_back(sprite);
    }

    engine::Engine engine_;
    engine::ApplicationInfo* app_ = nullptr;
    engine::Platform& platform_ = engine::Platform::Get();
    engine::ResourceStore resources_;
    RenderShare share_;
    std::unique_ptr<TemporaryFolder> folder_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::FileStore> files_;
    std::unique_ptr<engine::HeadlessHost> host_;
    std::unique_ptr<RenderScene> scene_;
    AvatarSnapshot pristine_;
    std::vector<engine::SpritePtr> pinned_;
    std::set<const engine::Sprite*> pinnedSet_;
    bool decoded_ = false;
    bool describe_ = false;
    bool labelled_ = false;
};

// What the workers share: the next job to take and every job's outcome.
struct WorkBoard {
    std::atomic<uint32_t> next{0};
    uint8_t status[1];  // one per job; the mapping is as long as the jobs need
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the workers' counter must work across processes");

}  // namespace

std::vector<std::string> UniqueOutputNames(const std::vector<std::string>& stems) {
    // Each stem remembers the number it reached, so that a list of one seed
    // repeated costs one try per name rather than one per earlier repetition.
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, int> nextNumber;
    std::vector<std::string> names;
    names.reserve(stems.size());
    for (const std::string& stem : stems) {
        std::string name = stem;
        if (!taken.insert(name).second) {
            int& k = nextNumber.try_emplace(stem, 2).first->second;
            do name = stem + "-" + std::to_string(k++);
            while (!taken.insert(name).second);
        }
        names.push_back(std::move(name));
    }
    return names;
}

int RunRenderJobs(const engine::CommandLine& o) {
    const auto started = std::chrono::steady_clock::now();
    engine::Debug::SetEcho(false);
    const std::string assetsDir = Installation::AssetsFolder(o);
    if (!fs::is_directory(assetsDir)) {
        std::fprintf(stderr, "render: the packaged data folder %s is missing\n", assetsDir.c_str());
        return 2;
    }
    std::optional<std::vector<RenderJob>> planned = PlanJobs(o);
    if (!planned) return 2;
    const std::vector<RenderJob>& jobs = *planned;
    ExportChoices choices;
    choices.size = o.renderSize;
    choices.transparent = o.renderTransparent;
    choices.round = o.renderRound;
    choices.layers = o.renderLayers;

    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers =
        std::min(jobs.size(), o.renderJobs > 0 ? static_cast<size_t>(o.renderJobs) : cores);
    const bool batch = jobs.size() > 1;

    std::vector<uint8_t> status(jobs.size(), kNotRun);
    {
        RenderSession session(assetsDir, o);
        if (!session.ok()) {
            std::fprintf(stderr, "render: cannot create a temporary data folder\n");
            return 2;
        }
        // With several workers their parent decodes what the whole batch shows
        // first, on several threads, and the workers share it instead of each
        // decoding what its own avatars ask for.
        if (workers > 1 && !o.renderOutput.empty())
            session.DecodeShownBy(jobs, std::min<size_t>(workers, engine::ParallelDecode::kMaxThreads));
        session.LabelDescriptions(batch);

        if (workers <= 1) {
            for (size_t i = 0; i < jobs.size(); ++i)
                status[i] = session.Render(jobs[i], choices, true, batch);
        } else {
            // Worker processes, each with the editor the parent started (and
            // the pictures it decoded), take the jobs one at a time.
            const size_t bytes = sizeof(WorkBoard) + jobs.size();
            void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED) {
                std::fprintf(stderr, "render: cannot share memory with the workers\n");
                return 1;
            }
            auto* board = new (memory) WorkBoard;
            std::fill(board->status, board->status + jobs.size(), kNotRun);
            std::fflush(stdout);
            std::fflush(stderr);
            std::vector<pid_t> pids;
            for (size_t w = 0; w < workers; ++w) {
                const pid_t pid = ::fork();
                if (pid == 0) {
                    session.UseDataFolder();
                    for (uint32_t i = board->next++; i < jobs.size(); i = board->next++)
                        board->status[i] = session.Render(jobs[i], choices, false, true);
                    session.DropDataFolder();
                    std::fflush(stdout);
                    std::fflush(stderr);
                    // Nothing of the parent's is torn down here: its folder and its scene are its own.
                    ::_exit(0);
                }
                if (pid < 0) break;
                pids.push_back(pid);
            }
            if (pids.empty()) {
                // No worker could start: the parent renders them all.
                for (size_t i = 0; i < jobs.size(); ++i)
                    board->status[i] = session.Render(jobs[i], choices, true, true);
            }
            for (pid_t pid : pids) {
                int st = 0;
                while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
                }
            }
            std::copy(board->status, board->status + jobs.size(), status.begin());
            ::munmap(memory, bytes);
        }
    }

    size_t written = 0, bad = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (status[i] == kWritten) ++written;
        if (status[i] == kBadInput) ++bad;
        if (status[i] == kNotRun)
            std::fprintf(stderr, "render: %s was not rendered (a worker stopped)\n", jobs[i].label.c_str());
    }
    if (batch && !o.renderOutput.empty()) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("render: wrote %zu of %zu pictures to %s in %.2f s (%.1f per second, %zu worker%s)\n",
                    written, jobs.size(), o.renderOutput.c_str(), seconds, written / std::max(seconds, 1e-6),
                    workers, workers == 1 ? "" : "s");
    }
    if (written == jobs.size()) return 0;
    return bad > 0 ? 2 : 1;
}

int RunRandom(const engine::CommandLine& o) {
    engine::Debug::SetEcho(false);
    const std::string assetsDir = Installation::AssetsFolder(o);
    if (!fs::is_directory(assetsDir)) {
        std::fprintf(stderr, "random: the packaged data folder %s is missing\n", assetsDir.c_str());
        return 2;
    }
    // Without a seed the avatar is a new one each time: a seed is made up.
    const std::string seed = o.renderSeed.value_or(MadeUpSeed());
    std::string document;
    {
        RenderSession session(assetsDir, o);
        if (!session.ok()) {
            std::fprintf(stderr, "random: cannot create a temporary data folder\n");
            return 2;
        }
        session.layers().SeededAvatar(seed, ColorsOf(o));
        document = AvatarFile::BuildDocument(session.layers());
    }
    const std::vector<uint8_t> bytes(document.begin(), document.end());
    if (engine::IoResult r = engine::AtomicFile::Write(o.renderOutput, bytes); !r) {
        std::fprintf(stderr, "random: cannot write %s: %s\n", o.renderOutput.c_str(), r.error.c_str());
        return 1;
    }
    std::printf("random: wrote %s (seed \"%s\")\n", o.renderOutput.c_str(), seed.c_str());
    return 0;
}
