// Median time of one headless frame of a phone-sized scene: 60 images and 30
// text labels on a 1080 x 1920 canvas, drawn by the software renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/sdl/text/SdlTextRasterizer.h"

using namespace engine;

static void BM_HeadlessFrame(benchmark::State& state) {
    Engine engine;
    HeadlessHost host(engine, 1080, 1920);
    SdlTextRasterizer text;
    engine.SetTextRasterizer(&text);
    GameObject* root = engine.CreateRoot("Canvas");
    root->AddComponent<Canvas>();
    auto tex = std::make_shared<Texture2D>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) tex->SetPixel(x, y, Color(x / 128.0f, y / 128.0f, 0.5f, 1));
    auto sprite = Sprite::FromTexture(tex, "pattern");
    for (int i = 0; i < 60; ++i) {
        GameObject* o = root->CreateChild("image" + std::to_string(i));
        o->transform().anchoredPosition = {static_cast<float>((i % 6) * 170 - 425),
                                           static_cast<float>((i / 6) * 180 - 800)};
        o->transform().sizeDelta = {160, 160};
        auto* img = o->AddComponent<Image>();
        img->sprite = sprite;
        img->color = Color(1, 1, 1, 0.9f);
    }
    for (int i = 0; i < 30; ++i) {
        GameObject* o = root->CreateChild("label" + std::to_string(i));
        o->transform().anchoredPosition = {static_cast<float>((i % 3) * 340 - 340),
                                           static_cast<float>((i / 3) * 180 - 800)};
        o->transform().sizeDelta = {320, 80};
        o->AddComponent<Text>()->text = "Label " + std::to_string(i);
    }
    host.Step();  // warm the text and texture caches, as a running app has them
    for (auto _ : state) host.Step();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
