// The part grid's two costs: loading a 1000-part layer into the grid
// (SetContent: one resource lookup and header read per preview, the pool laid
// out), and a headless frame at 1080 x 1920 with rendering while the grid
// scrolls (row recycling, indicator, drawing the visible cells).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../tests/browser/BrowserScene.h"
#include "browser/GridTab.h"

using namespace browsertest;

namespace {

constexpr int kItems = 1000;

const TempFolder& Assets() {
    static TempFolder* assets = [] {
        auto* folder = new TempFolder();
        WritePreviews(folder->path(), "hair", kItems);
        WritePreviews(folder->path(), "eyes", kItems);
        return folder;
    }();
    return *assets;
}

}  // namespace

static void BM_SetContent1000(benchmark::State& state) {
    engine::Debug::SetEcho(false);
    BrowserScene scene(Assets().path(), 600, /*render=*/false);
    scene.Step();
    const auto hair = PreviewPaths("hair", kItems), eyes = PreviewPaths("eyes", kItems);
    bool flip = false;
    for (auto _ : state) {
        // Alternating layers, so every call releases the previous pictures and loads new ones.
        scene.grid->SetContent(flip ? "eyes" : "hair", flip ? eyes : hair, nullptr, nullptr);
        flip = !flip;
    }
}
BENCHMARK(BM_SetContent1000)->Unit(benchmark::kMillisecond);

static void BM_ScrollingFrame(benchmark::State& state) {
    engine::Debug::SetEcho(false);
    BrowserScene scene(Assets().path(), 600, /*render=*/true);
    scene.Step();
    // A tab bar of four icons above the grid, the first one open, as on the editor screen.
    for (const char* title : {"hair", "eyes", "hair", "eyes"})
        scene.tabBar->AddTab(
            std::make_shared<GridTab>(title, nullptr, nullptr, nullptr, PreviewPaths(title, kItems)),
            nullptr);
    scene.tabBar->ChangeTab(0);
    scene.Step(30);
    const float end = scene.grid->GetScrollRectHeight() - 600;
    float y = 0, speed = 97;  // layout units per frame, about a finger's fling
    std::vector<double> frames;
    for (auto _ : state) {
        y += speed;
        if (y > end || y < 0) {
            speed = -speed;
            y = std::clamp(y, 0.0f, end);
        }
        scene.content->anchoredPosition = {0, y};
        auto start = std::chrono::steady_clock::now();
        scene.host.Step();
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
    }
}
BENCHMARK(BM_ScrollingFrame)->Unit(benchmark::kMillisecond)->Iterations(2000);

BENCHMARK_MAIN();
