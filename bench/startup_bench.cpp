// The editor's start as a user waits for it: the scene built, then its first
// frame (the catalogue, the automatic save loaded, the part pictures and the
// grid's first previews decoded, the frame drawn at 1080 x 1920), on a fresh
// engine and data folder every time, the pictures' files in the page cache.
//
//   HEAVY_DIR=DIR startup_bench   # DIR as bench/heavy_avatar.py writes it:
//                                 # DIR/assets and DIR/heavy.avatar
//
// Without HEAVY_DIR it starts the packaged editor on its default avatar.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/EditorScene.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/services/FileStore.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path Assets() {
    const char* heavy = std::getenv("HEAVY_DIR");
    return heavy ? fs::path(heavy) / "assets" : fs::path(AVATAR_DEFAULT_ASSETS_DIR);
}

void BM_EditorFirstFrame(benchmark::State& state) {
    Debug::SetEcho(false);
    const char* heavy = std::getenv("HEAVY_DIR");
    ResourceStore resources(Assets());
    SdlTextRasterizer text;
    std::string pattern = (fs::temp_directory_path() / "avatar-startup-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const fs::path dir = pattern;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (heavy) fs::copy_file(fs::path(heavy) / "heavy.avatar", dir / "autoSave.avatar");
        auto engine = std::make_unique<Engine>();
        engine->application().persistentDataPath = dir.string();
        engine->random().Seed(11);
        auto settings = std::make_unique<Settings>(Settings::PathIn(dir));
        auto files = std::make_unique<FileStore>(dir);
        Platform& p = Platform::Get();
        p.settings = settings.get();
        p.files = files.get();
        p.resources = &resources;
        engine->SetTextRasterizer(&text);
        auto host = std::make_unique<HeadlessHost>(*engine, 1080, 1920);
        auto share = std::make_unique<ScriptedShare>(*engine, dir / "gallery");
        p.share = share.get();
        state.ResumeTiming();

        EditorScene scene = BuildEditorScene(*engine);
        p.colorPicker = scene.colorPicker;
        host->Step();

        state.PauseTiming();
        engine->Clear();
        host.reset();
        share.reset();
        engine.reset();
        Platform::Get() = Platform{};
        resources.UnloadUnusedAssets();
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(BM_EditorFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (!fs::exists(Assets() / "xml" / "avatar.xml")) {
        std::fprintf(stderr, "startup_bench: no data in %s\n", Assets().c_str());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
