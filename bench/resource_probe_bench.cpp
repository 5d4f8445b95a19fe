// Start-up probes every part's preview through the resource store only to count
// the parts, so a probe must cost a header read, not a decode. This times
// probing 2,000 small PNG sprites, with and without building the folder index.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"

namespace {

constexpr int kSprites = 2000;

// A folder of 2,000 previews, written once and removed at exit.
struct PreviewFolder {
    std::filesystem::path path;
    std::vector<std::string> names;

    PreviewFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "avatar-probe-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(path / "p");
        engine::Texture2D preview(64, 64);
        for (size_t i = 0; i < preview.byteSize(); ++i) preview.data()[i] = static_cast<uint8_t>(i * 7);
        const auto png = engine::ImageCodec::EncodePng(preview, 6);
        for (int i = 0; i < kSprites; ++i) {
            const std::string name = "part" + std::to_string(i / 100) + "_" + std::to_string(i % 100);
            std::ofstream(path / "p" / (name + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            names.push_back("p/" + name);
        }
    }
    ~PreviewFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }

    static const PreviewFolder& Get() {
        static PreviewFolder folder;
        return folder;
    }
};

void ProbeAll(engine::ResourceStore& store, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        auto sprite = store.LoadSprite(name);
        benchmark::DoNotOptimize(sprite.get());
    }
    store.UnloadUnusedAssets();
}

void BM_Probe2000Sprites(benchmark::State& state) {
    const auto& folder = PreviewFolder::Get();
    engine::ResourceStore store(folder.path);
    for (auto _ : state) ProbeAll(store, folder.names);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_IndexAndProbe2000Sprites(benchmark::State& state) {
    const auto& folder = PreviewFolder::Get();
    for (auto _ : state) {
        engine::ResourceStore store(folder.path);
        ProbeAll(store, folder.names);
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// The probe of each layer ends at the first missing preview.
void BM_Probe2000MissingSprites(benchmark::State& state) {
    const auto& folder = PreviewFolder::Get();
    engine::ResourceStore store(folder.path);
    std::vector<std::string> missing;
    for (const auto& name : folder.names) missing.push_back(name + "_none");
    for (auto _ : state) ProbeAll(store, missing);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

BENCHMARK(BM_Probe2000Sprites)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_IndexAndProbe2000Sprites)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Probe2000MissingSprites)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
