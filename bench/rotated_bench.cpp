// A turned picture on the software renderer: the pixel-by-pixel inverse map
// that turned rectangles take, against the same quad drawn as two triangles
// (the path they took before) and against the same picture upright (the
// rectangle fast path). A 400 x 400 picture turned by 30 degrees on a
// 1080 x 1920 frame; the repetitions take turns.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "BenchSupport.h"
#include "platform/headless/SoftwareRenderer.h"

using namespace engine;

namespace {

struct Scene {
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(256, 256);
    Vertex v[4];
    explicit Scene(float degrees) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                texture->SetPixel(x, y, Color(x / 255.0f, y / 255.0f, 0.5f, (x + y) % 7 == 0 ? 0.5f : 1));
        const float a = degrees * std::numbers::pi_v<float> / 180, c = std::cos(a), s = std::sin(a);
        auto corner = [&](float x, float y) { return Vector2{540 + c * x + s * y, 960 - s * x + c * y}; };
        // Lower-left, upper-left, upper-right, lower-right (screen y down).
        v[0] = {corner(-200, 200), Color::white(), {0, 1}};
        v[1] = {corner(-200, -200), Color::white(), {0, 0}};
        v[2] = {corner(200, -200), Color::white(), {1, 0}};
        v[3] = {corner(200, 200), Color::white(), {1, 1}};
    }
};

void Draw(benchmark::State& state, const int (&indices)[6], float degrees = 30) {
    Scene scene(degrees);
    SoftwareRenderer renderer;
    renderer.BeginFrame(1080, 1920, Color::black());
    for (auto _ : state) {
        renderer.DrawTriangles(scene.texture.get(), scene.v, 4, indices, 6);
        benchmark::ClobberMemory();
    }
}

void BM_TurnedRect(benchmark::State& state) {
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    Draw(state, quad);
}
void BM_TwoTriangles(benchmark::State& state) {
    // The same two triangles in another order: not taken for a rectangle.
    static const int triangles[6] = {0, 2, 3, 0, 1, 2};
    Draw(state, triangles);
}

void BM_Upright(benchmark::State& state) {
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    Draw(state, quad, 0);
}

}  // namespace

BENCHMARK(BM_Upright)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_TurnedRect)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_TwoTriangles)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchsupport::InitializeInterleaved(argc, argv);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double upright = reporter.medians["BM_Upright"], turned = reporter.medians["BM_TurnedRect"],
                 triangles = reporter.medians["BM_TwoTriangles"];
    if (turned > 0 && upright > 0)
        std::printf(
            "\nupright %.1f us, turned rectangle %.1f us (x%.2f upright), two triangles %.1f us "
            "(x%.2f the turned rectangle)\n",
            upright, turned, turned / upright, triangles, triangles / turned);
    benchmark::Shutdown();
    return 0;
}
