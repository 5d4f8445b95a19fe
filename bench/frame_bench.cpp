// Median time of one headless frame drawn by the software renderer:
// - BM_HeadlessFrame: a phone-sized scene of 60 images and 30 text labels on a
//   1080 x 1920 canvas;
// - BM_EditorFrame: the packaged editor as it starts, 1080 x 1920, drawn by
//   the current rasteriser and by the reference rasteriser it replaced (the
//   tests' copy of it), taking turns. Before timing, the two frames are
//   compared pixel for pixel; a difference stops the program. `change` is
//   what differs from one frame to the next: 0 nothing (the editor idles;
//   the current rasteriser then draws nothing again), 1 the hair colour
//   (the avatar's tinted hair is drawn again), 2 everything (every pixel is
//   drawn, as on the first frame or a new screen size);
// - BM_PaletteFrame: the same editor with the hair's palette tab: `change` 0
//   the frame of the tap that opens the tab (from the first grid tab, taken
//   back untimed), 1 a frame of a drag across the colour square, 2 the open
//   tab drawn whole.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/EditorScene.h"
#include "browser/PaletteTab.h"
#include "browser/TabViewController.h"
#include "editor/Layers.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/ReferenceRasterizer.h"
#include "platform/headless/SoftwareRenderer.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/services/FileStore.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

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

namespace {

// The packaged editor after its start, in a data folder of its own.
struct PackagedEditor {
    fs::path dir;
    Engine engine;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<ResourceStore> resources;
    SdlTextRasterizer text;
    std::unique_ptr<HeadlessHost> host;
    std::unique_ptr<ScriptedShare> share;
    referencerasterizer::ReferenceRasterizer reference;
    Renderer* current = nullptr;
    Layers* layers = nullptr;
    TabViewController* tabs = nullptr;

    PackagedEditor() {
        std::string pattern = (fs::temp_directory_path() / "avatar-frame-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        Debug::SetEcho(false);
        engine.application().persistentDataPath = dir.string();
        engine.random().Seed(11);
        settings = std::make_unique<Settings>(Settings::PathIn(dir));
        files = std::make_unique<FileStore>(dir);
        resources = std::make_unique<ResourceStore>(AVATAR_DEFAULT_ASSETS_DIR);
        Platform& p = Platform::Get();
        p.settings = settings.get();
        p.files = files.get();
        p.resources = resources.get();
        engine.SetTextRasterizer(&text);
        host = std::make_unique<HeadlessHost>(engine, 1080, 1920);
        current = engine.renderer();
        share = std::make_unique<ScriptedShare>(engine, dir / "gallery");
        p.share = share.get();
        EditorScene scene = BuildEditorScene(engine);
        p.colorPicker = scene.colorPicker;
        layers = scene.layers;
        tabs = scene.tabViewController;
        for (int i = 0; i < 30; ++i) host->Step();  // start-up, first decodes and animations settle
    }
    ~PackagedEditor() {
        engine.SetRenderer(current);
        engine.Clear();
        Platform::Get() = Platform{};
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Use(bool referenceRasterizer) { engine.SetRenderer(referenceRasterizer ? &reference : current); }
};

PackagedEditor& Editor() {
    static PackagedEditor editor;
    return editor;
}

// The same frame from both rasterisers, byte for byte.
bool SameFrames() {
    PackagedEditor& editor = Editor();
    const float frameDt = editor.host->frameDt;
    editor.host->frameDt = 0;  // the same scene for both frames
    editor.Use(false);
    editor.host->Step();
    TexturePtr current = editor.host->CaptureScreen();
    editor.Use(true);
    editor.host->Step();
    TexturePtr reference = editor.host->CaptureScreen();
    editor.host->frameDt = frameDt;
    return current->byteSize() == reference->byteSize() &&
           std::memcmp(current->data(), reference->data(), current->byteSize()) == 0;
}

void BM_EditorFrame(benchmark::State& state) {
    PackagedEditor& editor = Editor();
    editor.Use(state.range(0) == 1);
    auto* software = dynamic_cast<SoftwareRenderer*>(editor.current);
    const int64_t change = state.range(1);
    bool flip = false;
    for (auto _ : state) {
        if (change == 1 && editor.layers) {
            flip = !flip;
            editor.layers->changeColor("hair", flip ? Color(0.5f, 0.25f, 0, 1) : Color(0.9f, 0.8f, 0.3f, 1));
        }
        if (change == 2 && software) software->ForgetPreviousFrame();
        editor.host->Step();
    }
    if (software) state.counters["redrawn_pixels"] = static_cast<double>(software->lastRedrawnPixels());
    editor.Use(false);
}

// Taps the icon of tab `n` and lets the frame of the tap run.
void OpenTab(PackagedEditor& editor, int32_t n) {
    if (!editor.tabs || !editor.tabs->GetIcon(n)) return;
    const Vector2 at = editor.tabs->GetIcon(n)->transform().WorldRect().center();
    editor.engine.input().QueuePointer({PointerEvent::Type::Down, at});
    editor.engine.input().QueuePointer({PointerEvent::Type::Up, at});
    editor.host->Step();
}

void BM_PaletteFrame(benchmark::State& state) {
    PackagedEditor& editor = Editor();
    editor.Use(false);
    auto* software = dynamic_cast<SoftwareRenderer*>(editor.current);
    int32_t palette = -1;
    for (int32_t t = 0; editor.tabs && t < editor.tabs->GetTabsNum() && palette < 0; ++t)
        if (dynamic_cast<PaletteTab*>(editor.tabs->GetTabs()[static_cast<size_t>(t)].get())) palette = t;
    if (palette < 0) {
        state.SkipWithError("no palette tab");
        return;
    }
    const int64_t change = state.range(0);
    OpenTab(editor, palette);
    editor.host->Step();
    GameObject* square = editor.engine.FindObject("SaturationValue");
    Rect area = square ? square->transform().WorldRect() : Rect();
    bool pressed = false;
    int step = 0;
    for (auto _ : state) {
        if (change == 0) {
            state.PauseTiming();
            OpenTab(editor, 0);
            editor.host->Step();
            state.ResumeTiming();
            OpenTab(editor, palette);
            continue;
        }
        if (change == 1) {
            // Back and forth along the square's diagonal, one move a frame.
            const float f = static_cast<float>(step++ % 40) / 40.0f;
            const Vector2 at{area.x + area.width * (0.1f + 0.8f * f),
                             area.y + area.height * (0.9f - 0.8f * f)};
            editor.engine.input().QueuePointer(
                {pressed ? PointerEvent::Type::Move : PointerEvent::Type::Down, at});
            pressed = true;
        }
        if (change == 2 && software) software->ForgetPreviousFrame();
        editor.host->Step();
    }
    if (pressed) {
        editor.engine.input().QueuePointer({PointerEvent::Type::Up, area.center()});
        editor.host->Step();
    }
    if (software) state.counters["redrawn_pixels"] = static_cast<double>(software->lastRedrawnPixels());
    OpenTab(editor, 0);
    editor.host->Step();
}

}  // namespace

BENCHMARK(BM_PaletteFrame)
    ->ArgNames({"change"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_EditorFrame)
    ->ArgNames({"reference", "change"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchsupport::InitializeInterleaved(argc, argv);
    if (!fs::exists(fs::path(AVATAR_DEFAULT_ASSETS_DIR) / "xml" / "avatar.xml")) {
        std::fprintf(stderr, "frame_bench: no packaged data in %s\n", AVATAR_DEFAULT_ASSETS_DIR);
        return 2;
    }
    if (!SameFrames()) {
        std::fprintf(stderr, "frame_bench: the rasteriser and its reference draw different editor frames\n");
        return 1;
    }
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
