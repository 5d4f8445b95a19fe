#pragma once

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browser/PointerController.h"
#include "browser/TabViewController.h"
#include "browser/TableCell.h"
#include "browser/TableViewController.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "support/TempDir.h"

namespace browsertest {

// A temporary folder named after the browser tests.
class TempFolder : public testsupport::TempDir {
  public:
    TempFolder() : testsupport::TempDir("browser") {}
};

// Writes a tiny PNG picture at `file`.
inline void WritePicture(const std::filesystem::path& file) {
    static const auto bytes = engine::ImageCodec::EncodePng(engine::Texture2D(2, 2), 1);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes `count` tiny previews "p/<title>_<n>.png" into an assets folder.
inline void WritePreviews(const std::filesystem::path& assets, const std::string& title, int count) {
    for (int n = 0; n < count; ++n) WritePicture(assets / "p" / (title + "_" + std::to_string(n) + ".png"));
}

inline std::vector<std::string> PreviewPaths(const std::string& title, int count) {
    std::vector<std::string> paths;
    for (int n = 0; n < count; ++n) paths.push_back("p/" + title + "_" + std::to_string(n));
    return paths;
}

// The part browser as the editor screen holds it, on a 1080 x 1920 canvas
// (scale 1, so layout units are screen pixels): a tab bar with an icon row and
// the pointer, the grid's scroll view (1000 wide, `viewHeight` tall) with its
// viewport, content panel and scroll indicator, and the colour picker panel.
// The grid's components start in the first frame, as in the app.
class BrowserScene {
  public:
    static constexpr float kViewWidth = 1000;
    static constexpr float kIndicatorHeight = 60;

    explicit BrowserScene(const std::filesystem::path& assets, float viewHeight = 400, bool render = false)
        : host(engine, 1080, 1920, render), settings(dataDir.path() / "settings.dat"), resources(assets) {
        engine::Platform::Get().settings = &settings;
        engine::Platform::Get().resources = &resources;

        canvas = engine.CreateRoot("Canvas");
        canvas->AddComponent<engine::Canvas>();

        // Tab bar at the top of the screen.
        engine::GameObject* bar = canvas->CreateChild("TabBar");
        Place(bar->transform(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {1080, 300});
        engine::GameObject* icons = bar->CreateChild("Icons");
        Place(icons->transform(), {0, 0}, {0, 1}, {0, 0}, {0, 0}, {40, 0});
        iconsContainer = &icons->transform();
        engine::GameObject* pointerObject = icons->CreateChild("Pointer");
        Place(pointerObject->transform(), {0, 0}, {0, 0}, {0, 0}, {20, 0}, {240, 10});
        pointer = pointerObject->AddComponent<PointerController>();

        iconTemplate = canvas->CreateChild("IconTemplate");
        Place(iconTemplate->transform(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {240, 0});
        iconTemplate->AddComponent<engine::Image>();
        iconTemplate->AddComponent<engine::Button>();
        iconTemplate->SetActive(false);

        // The grid's scroll view, 40 from the left, its top 400 below the screen's top.
        scrollView = canvas->CreateChild("Grid");
        Place(scrollView->transform(), {0, 1}, {0, 1}, {0, 1}, {40, -400}, {kViewWidth, viewHeight});
        engine::GameObject* viewport = scrollView->CreateChild("Viewport");
        viewport->transform().Stretch();
        viewport->transform().pivot = {0, 1};
        viewport->AddComponent<engine::RectMask>();
        // Invisible but still a drag target between the cells.
        viewport->AddComponent<engine::Image>()->color = engine::Color::clear();
        engine::GameObject* contentObject = viewport->CreateChild("Content");
        Place(contentObject->transform(), {0, 1}, {1, 1}, {0, 1}, {0, 0}, {0, 0});
        content = &contentObject->transform();
        engine::GameObject* indicator = scrollView->CreateChild("Indicator");
        Place(indicator->transform(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, kIndicatorHeight});
        indicatorImage = indicator->AddComponent<engine::Image>();

        scrollRect = scrollView->AddComponent<engine::ScrollRect>();
        scrollRect->content = content;
        scrollRect->viewport = &viewport->transform();
        grid = scrollView->AddComponent<TableViewController>();
        grid->partsContainerTransform = content;
        grid->scrollRect = scrollRect;
        grid->scrollTransform = &indicator->transform();
        grid->scrollImage = indicatorImage;

        colorPickerPanel = canvas->CreateChild("ColorPicker");
        colorPickerPanel->SetActive(false);

        tabBar = bar->AddComponent<TabViewController>();
        tabBar->iconTemplate = iconTemplate;
        tabBar->iconsContainer = iconsContainer;
        tabBar->partsContainerTransform = content;
        tabBar->colorPicker = colorPickerPanel;
        tabBar->contentScrollRect = scrollRect;
        tabBar->tabPointer = pointer;
        tabBar->tableViewController = grid;
    }

    ~BrowserScene() {
        engine.Clear();
        engine::Platform::Get().settings = nullptr;
        engine::Platform::Get().resources = nullptr;
    }

    static void Place(engine::RectTransform& t, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                      engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size) {
        t.SetAnchors(anchorMin, anchorMax);
        t.pivot = pivot;
        t.anchoredPosition = position;
        t.sizeDelta = size;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) host.Step();
    }

    // A tap through the engine's input path at the centre of an object's rectangle.
    void Tap(const engine::GameObject* target) {
        engine::Vector2 p = target->transform().WorldRect().center();
        engine.input().QueuePointer({engine::PointerEvent::Type::Down, p});
        engine.input().QueuePointer({engine::PointerEvent::Type::Up, p});
        Step();
    }

    // A finger drag over the scroll view spread over frames, so that it counts as a drag.
    void Drag(float dy, int frames) {
        engine::Vector2 p = scrollView->transform().WorldRect().center();
        engine.input().QueuePointer({engine::PointerEvent::Type::Down, p});
        Step();
        for (int i = 1; i <= frames; ++i) {
            engine.input().QueuePointer(
                {engine::PointerEvent::Type::Move, {p.x, p.y + dy * static_cast<float>(i) / frames}});
            Step();
        }
        engine.input().QueuePointer({engine::PointerEvent::Type::Up, {p.x, p.y + dy}});
        Step();
    }

    // Moves the content panel to y (the distance scrolled down) and lets the
    // scroll view report it in the next frame.
    void ScrollTo(float y) {
        content->anchoredPosition = {content->anchoredPosition.x, y};
        Step();
    }

    // The pool cell shown at item position `num`, or null.
    TableCell* CellShowing(int32_t num) const {
        for (TableCell* cell : grid->GetCachePool())
            if (cell->GetImage()->enabled() && cell->GetCurrentNumber() == num) return cell;
        return nullptr;
    }

    TempFolder dataDir;
    engine::Engine engine;
    engine::HeadlessHost host;
    engine::Settings settings;
    engine::ResourceStore resources;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* scrollView = nullptr;
    engine::GameObject* iconTemplate = nullptr;
    engine::GameObject* colorPickerPanel = nullptr;
    engine::RectTransform* iconsContainer = nullptr;
    engine::RectTransform* content = nullptr;
    engine::Image* indicatorImage = nullptr;
    engine::ScrollRect* scrollRect = nullptr;
    PointerController* pointer = nullptr;
    TableViewController* grid = nullptr;
    TabViewController* tabBar = nullptr;
};

}  // namespace browsertest
