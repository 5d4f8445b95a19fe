// The editor's start-up reads the whole catalogue before its first frame: the
// image size table, the layer definition document, a preview probe per part,
// the unlock counters, one container per layer and the default parts. This
// times that build on a synthetic catalogue of 20 layers of 200 parts, on a
// first start (counters set up and saved) and on a later one (counters read).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/Layers.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Image.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

namespace {

constexpr int kLayers = 20;
constexpr int kParts = 200;

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A synthetic asset folder, written once and removed at exit.
struct SyntheticCatalogue {
    std::filesystem::path path;

    SyntheticCatalogue() {
        std::string pattern = (std::filesystem::temp_directory_path() / "avatar-catalogue-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        for (const char* folder : {"p", "images", "xml", "data"})
            std::filesystem::create_directories(path / folder);
        engine::Texture2D preview(16, 16), part(32, 32);
        const auto previewPng = engine::ImageCodec::EncodePng(preview, 6);
        const auto partPng = engine::ImageCodec::EncodePng(part, 6);
        std::string document = "<parts>\n";
        std::string sizes;
        for (int l = 0; l < kLayers; ++l) {
            const std::string title = l == 0 ? "background" : "layer" + std::to_string(l);
            document += "  <part file=\"" + title + "\" z=\"" + std::to_string(l * 10) + "\"" +
                        (l % 3 == 1 ? " nullable=\"true\"" : "") + (l % 4 == 2 ? " colorize=\"true\"" : "") +
                        "/>\n";
            for (int n = 0; n < kParts; ++n) {
                const std::string name = title + "_" + std::to_string(n);
                WriteBytes(path / "p" / (name + ".png"), previewPng);
                WriteBytes(path / "images" / (name + ".png"), partPng);
                sizes += name + " 0 " + std::to_string(n % 50) + " " + std::to_string(n % 70) + "\r\n";
            }
        }
        document += "</parts>\n";
        std::ofstream(path / "xml" / "avatar.xml") << document;
        std::ofstream(path / "images" / "sizes.txt") << sizes;
    }
    ~SyntheticCatalogue() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    static const SyntheticCatalogue& Get() {
        static SyntheticCatalogue catalogue;
        return catalogue;
    }
};

// One editor start on a fresh scene: the controller is created (size table)
// and its first frame runs the catalogue build.
void StartEditor(engine::Engine& engine, engine::Image* spriteTemplate,
                 engine::GameObject* containerTemplate) {
    Layers::paddings.clear();
    engine::GameObject* editor = engine.CreateRoot("editor");
    Layers* layers = editor->AddComponent<Layers>();
    layers->spriteTemplate = spriteTemplate;
    layers->containerTemplate = containerTemplate;
    engine.Frame(1.0f / 60);
    benchmark::DoNotOptimize(layers->loadedParts.size());
}

void RunBuilds(benchmark::State& state, bool firstStart) {
    engine::Debug::SetEcho(false);
    const auto& catalogue = SyntheticCatalogue::Get();
    engine::ResourceStore store(catalogue.path);
    engine::Platform::Get().resources = &store;
    const auto settingsFile = catalogue.path / "data" / "settings.bin";
    for (auto _ : state) {
        state.PauseTiming();
        if (firstStart) std::filesystem::remove(settingsFile);
        auto settings = std::make_unique<engine::Settings>(settingsFile);
        engine::Platform::Get().settings = settings.get();
        auto engine = std::make_unique<engine::Engine>();
        engine::GameObject* templates = engine->CreateRoot("templates");
        templates->SetActive(false);
        auto* imageObject = templates->CreateChild("spriteTemplate");
        auto* spriteTemplate = imageObject->AddComponent<engine::Image>();
        imageObject->transform().anchorMin = imageObject->transform().anchorMax = {1, 1};
        imageObject->transform().pivot = {1, 1};
        engine::GameObject* containerTemplate = templates->CreateChild("container");
        containerTemplate->transform().Stretch();
        state.ResumeTiming();

        StartEditor(*engine, spriteTemplate, containerTemplate);

        state.PauseTiming();
        engine.reset();
        settings.reset();
        store.UnloadUnusedAssets();
        state.ResumeTiming();
    }
    engine::Platform::Get() = engine::Platform{};
    state.counters["parts"] = kLayers * kParts;
}

void BM_CatalogueBuildFirstStart(benchmark::State& state) {
    RunBuilds(state, true);
}
void BM_CatalogueBuildLaterStart(benchmark::State& state) {
    RunBuilds(state, false);
}

}  // namespace

BENCHMARK(BM_CatalogueBuildFirstStart)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CatalogueBuildLaterStart)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
