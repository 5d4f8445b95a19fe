// Opening the save and load window: one refresh of every slot button
// (UpdateSlots) with a hundred slots, each holding a save preview of a
// 1080 x 1920 phone (216 x 216) -- at the first opening after a start, when
// every preview is decoded, and at a later one -- each holding a document
// without a preview (the date and time caption), and all empty. The refresh
// runs in the frame of the tap, so its time is what the user waits for the
// window; the previews are decoded off the main thread and shown as they
// arrive, and the first opening is also timed until every one is shown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "files/MenuController.h"
#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/services/FileStore.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "support/TempDir.h"

namespace {

constexpr int kSlots = 100;

enum class Fill { Previews, Dates, Empty };

// A preview with the detail of a real one: gradients and edges, so that its
// PNG is neither trivially small nor noise.
std::vector<uint8_t> PreviewPng(int seed) {
    engine::Texture2D picture(216, 216, engine::TextureFormat::RGB24);
    for (int y = 0; y < 216; ++y)
        for (int x = 0; x < 216; ++x) {
            uint8_t* p = picture.data() + (y * 216 + x) * 4;
            const bool line = ((x + seed) % 37 < 3) || ((y * 3 + seed) % 53 < 2);
            p[0] = line ? 20 : static_cast<uint8_t>(200 + x / 8);
            p[1] = line ? 20 : static_cast<uint8_t>(150 + y / 5);
            p[2] = static_cast<uint8_t>((x * y + seed) % 256 / 4 + 150);
            p[3] = 255;
        }
    return engine::ImageCodec::EncodePng(picture, 1);
}

class SlotsScene {
  public:
    explicit SlotsScene(Fill fill) : data("slots-bench-data"), assets("slots-bench-assets") {
        std::filesystem::create_directories(assets.path() / "Localization");
        std::ofstream(assets.path() / "Localization" / "strings-en.xml")
            << "<resources><string name=\"emptyslot\">Empty</string></resources>";
        settings = std::make_unique<engine::Settings>(data.path() / "settings.json");
        settings->SetInt(MenuController::kSlotsCountKey, kSlots);
        files = std::make_unique<engine::FileStore>(data.path());
        resources = std::make_unique<engine::ResourceStore>(assets.path());
        auto& platform = engine::Platform::Get();
        platform.settings = settings.get();
        platform.files = files.get();
        platform.resources = resources.get();
        Local::ResetInstance();
        for (int n = 1; n <= kSlots && fill != Fill::Empty; ++n) {
            const std::string name = MenuController::SlotName(n);
            (void)files->WriteText(name + ".avatar", "{\n\"parts\" : [\n],\n\"colors\" : [\n]\n}");
            if (fill == Fill::Previews) (void)files->WriteBytes(name + ".avatarPreview", PreviewPng(n));
        }

        engine::GameObject* root = engine.CreateRoot("Canvas");
        engine::GameObject* window = root->CreateChild("saveLoadWindow");
        window->SetActive(false);
        engine::GameObject* slots = window->CreateChild("saveLoadSlots");
        engine::GameObject* slot = window->CreateChild("slotTemplate");
        slot->AddComponent<engine::Image>();
        slot->AddComponent<engine::Button>();
        slot->CreateChild("caption")->AddComponent<engine::Text>();
        slot->SetActive(false);
        engine::GameObject* holder = root->CreateChild("MenuController");
        holder->SetActive(false);
        menu = holder->AddComponent<MenuController>();
        menu->slotTemplate = slot;
        menu->saveLoadSlots = slots;
        menu->saveLoadWindow = window;
        holder->SetActive(true);
        // The frame after the opening waits for the previews and shows them.
        engine.application().waitForBackgroundWork = true;
        engine.Frame(1 / 60.0f);
    }
    ~SlotsScene() {
        engine.Clear();
        Local::ResetInstance();
        engine::Platform::Get() = engine::Platform{};
    }

    testsupport::TempDir data, assets;
    std::unique_ptr<engine::Settings> settings;
    std::unique_ptr<engine::FileStore> files;
    std::unique_ptr<engine::ResourceStore> resources;
    engine::Engine engine;
    MenuController* menu = nullptr;
};

void Refresh(benchmark::State& state, Fill fill, bool changed = false, bool untilShown = false) {
    engine::Debug::SetEcho(false);
    SlotsScene scene(fill);
    auto stamp = std::filesystem::file_time_type::clock::now();
    for (auto _ : state) {
        if (changed) {
            // Every preview written anew since the last opening, as after a
            // start: each one is decoded.
            state.PauseTiming();
            stamp += std::chrono::seconds(1);
            for (int n = 1; n <= kSlots; ++n)
                std::filesystem::last_write_time(
                    scene.data.path() / (MenuController::SlotName(n) + ".avatarPreview"), stamp);
            state.ResumeTiming();
        }
        scene.menu->LoadSlots();
        if (untilShown) {
            scene.engine.Frame(1 / 60.0f);
        } else if (changed) {
            // The decoding goes on after the tap's frame; it ends untimed,
            // before the next opening.
            state.PauseTiming();
            scene.engine.Frame(1 / 60.0f);
            state.ResumeTiming();
        }
    }
}

void BM_FirstOpeningPreviews(benchmark::State& state) {
    Refresh(state, Fill::Previews, /*changed=*/true);
}
void BM_FirstOpeningPreviewsAllShown(benchmark::State& state) {
    Refresh(state, Fill::Previews, /*changed=*/true, /*untilShown=*/true);
}
void BM_OpenWindowPreviews(benchmark::State& state) {
    Refresh(state, Fill::Previews);
}
void BM_OpenWindowDates(benchmark::State& state) {
    Refresh(state, Fill::Dates);
}
void BM_OpenWindowEmpty(benchmark::State& state) {
    Refresh(state, Fill::Empty);
}

}  // namespace

BENCHMARK(BM_FirstOpeningPreviews)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstOpeningPreviewsAllShown)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenWindowPreviews)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenWindowDates)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenWindowEmpty)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchsupport::InitializeInterleaved(argc, argv);
    benchsupport::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n100 slots, median per window opening (ms):\n");
    for (const auto& [name, median] : reporter.medians) std::printf("  %-24s %8.2f\n", name.c_str(), median);
    benchmark::Shutdown();
    return 0;
}
