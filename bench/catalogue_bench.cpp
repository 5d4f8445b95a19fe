// The editor's start-up reads the whole catalogue before its first frame: the
// image size table, the layer definition document, a preview probe per part,
// the unlock counters, one container per layer and the default parts. This
// times that build on synthetic catalogues of 20 layers of 200 parts and of 50
// layers of 1000 parts (written here, tiny pictures), on a first start
// (counters set up and saved) and on a later one (counters read).
//
//   CATALOGUE_ASSETS=DIR catalogue_bench   # also a folder built by
//                                          # assets/tools/build.mjs --synthetic NxM
//
// Besides the time, each build reports the heap the started editor holds
// (`heap_kib`: bytes in use after the build less before it).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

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

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A synthetic asset folder, written once and removed at exit.
struct SyntheticCatalogue {
    std::filesystem::path path;

    SyntheticCatalogue(int layers, int parts) {
        std::string pattern = (std::filesystem::temp_directory_path() / "avatar-catalogue-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        for (const char* folder : {"p", "images", "xml", "data"})
            std::filesystem::create_directories(path / folder);
        engine::Texture2D preview(16, 16), part(32, 32);
        const auto previewPng = engine::ImageCodec::EncodePng(preview, 6);
        const auto partPng = engine::ImageCodec::EncodePng(part, 6);
        std::string document = "<parts>\n";
        std::string sizes;
        for (int l = 0; l < layers; ++l) {
            const std::string title = l == 0 ? "background" : "layer" + std::to_string(l);
            document += "  <part file=\"" + title + "\" z=\"" + std::to_string(l * 10) + "\"" +
                        (l % 3 == 1 ? " nullable=\"true\"" : "") + (l % 4 == 2 ? " colorize=\"true\"" : "") +
                        "/>\n";
            for (int n = 0; n < parts; ++n) {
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
    static const SyntheticCatalogue& Get(int layers, int parts) {
        static std::map<std::pair<int, int>, std::unique_ptr<SyntheticCatalogue>> made;
        auto& slot = made[{layers, parts}];
        if (!slot) slot = std::make_unique<SyntheticCatalogue>(layers, parts);
        return *slot;
    }
};

// Heap bytes in use, in KiB.
long HeapKiB() {
    return static_cast<long>(::mallinfo2().uordblks / 1024);
}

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

void RunBuilds(benchmark::State& state, const std::filesystem::path& assets, bool firstStart) {
    engine::Debug::SetEcho(false);
    engine::ResourceStore store(assets);
    engine::Platform::Get().resources = &store;
    std::string pattern = (std::filesystem::temp_directory_path() / "avatar-catalogue-data-XXXXXX").string();
    const std::filesystem::path data = ::mkdtemp(pattern.data());
    const auto settingsFile = data / "settings.bin";
    long grown = -1;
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

        const long before = HeapKiB();
        StartEditor(*engine, spriteTemplate, containerTemplate);

        state.PauseTiming();
        if (grown < 0) grown = HeapKiB() - before;
        engine.reset();
        settings.reset();
        store.UnloadUnusedAssets();
        state.ResumeTiming();
    }
    engine::Platform::Get() = engine::Platform{};
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    state.counters["heap_kib"] = static_cast<double>(grown);
}

void BM_CatalogueBuild(benchmark::State& state) {
    const auto& catalogue =
        SyntheticCatalogue::Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    RunBuilds(state, catalogue.path, state.range(2) == 1);
    state.counters["parts"] = static_cast<double>(state.range(0) * state.range(1));
}

// The store's index of the folder, made once when the program starts, before
// any catalogue build: every lookup of the build is a hash lookup in it.
void BM_StoreIndex(benchmark::State& state) {
    const auto& catalogue =
        SyntheticCatalogue::Get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        engine::ResourceStore store(catalogue.path);
        benchmark::DoNotOptimize(store.cachedCount());
    }
}

void BM_CatalogueBuildOfFolder(benchmark::State& state) {
    RunBuilds(state, std::getenv("CATALOGUE_ASSETS"), state.range(0) == 1);
}

}  // namespace

BENCHMARK(BM_CatalogueBuild)
    ->ArgNames({"layers", "parts", "first"})
    ->Args({20, 200, 1})
    ->Args({20, 200, 0})
    ->Args({50, 1000, 1})
    ->Args({50, 1000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_StoreIndex)
    ->ArgNames({"layers", "parts"})
    ->Args({20, 200})
    ->Args({50, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (std::getenv("CATALOGUE_ASSETS"))
        benchmark::RegisterBenchmark("BM_CatalogueBuildOfFolder", BM_CatalogueBuildOfFolder)
            ->ArgName("first")
            ->Arg(1)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
