#pragma once

// The editor screen as the program builds it, in this process: the packaged
// data, the real text renderer and the headless backend, so that tests can
// look at every rectangle and every caption as a user would see them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/EditorScene.h"
#include "app/PluginTexts.h"
#include "localisation/Local.h"
#include "localisation/LocalizationUI.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/SceneDump.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/plugins/ScriptedShare.h"
#include "platform/sdl/text/SdlTextRasterizer.h"
#include "platform/services/FileStore.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "support/TempDir.h"

namespace screentest {

// One renderer for every screen of the run: opening the fonts is the slow part.
inline engine::SdlTextRasterizer& SharedText() {
    static engine::SdlTextRasterizer* text = new engine::SdlTextRasterizer();
    return *text;
}

class EditorScreen {
  public:
    EditorScreen(int width, int height, engine::RuntimePlatform platform = engine::RuntimePlatform::Desktop,
                 const std::string& languageCode = "en", float dpi = 420)
        : data_("screen"),
          settings_(engine::Settings::PathIn(data_.path())),
          files_(data_.path()),
          resources_(AVATAR_DEFAULT_ASSETS_DIR) {
        engine::Debug::SetEcho(false);
        engine.application().persistentDataPath = data_.path().string();
        engine.application().platform = platform;
        engine.dpi = dpi;
        engine.random().Seed(11);
        engine::Platform& p = engine::Platform::Get();
        p.settings = &settings_;
        p.files = &files_;
        p.resources = &resources_;
        engine.SetTextRasterizer(&SharedText());
        Local::getInstance().initLocal(languageCode);
        host = std::make_unique<engine::HeadlessHost>(engine, width, height, /*render=*/false);
        share = std::make_unique<engine::ScriptedShare>(engine, data_.path() / "gallery");
        p.share = share.get();
        scene = BuildEditorScene(engine);
        p.colorPicker = scene.colorPicker;
        share->SetTexts(ShareTextsFromTables());
        Frames(3);
    }
    ~EditorScreen() {
        engine.Clear();
        share.reset();
        engine::Platform::Get() = engine::Platform{};
    }
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) host->Step();
    }
    void Resize(int width, int height) {
        host->Resize(width, height);
        Frames(3);
    }
    // The localised labels again, from the table of another language.
    void Relocalise(const std::string& languageCode) {
        Local::getInstance().initLocal(languageCode);
        scene.localiser->Localise();
        share->SetTexts(ShareTextsFromTables());
        Frames(2);
    }
    // A tap in the middle of the object's rectangle, through the engine's input.
    void Tap(const engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        Tap(target->transform().WorldRect().center());
    }
    void Tap(engine::Vector2 at) {
        engine.input().QueuePointer({engine::PointerEvent::Type::Down, at});
        engine.input().QueuePointer({engine::PointerEvent::Type::Up, at});
        Frames(2);
    }
    void Back() {
        engine.input().QueueKeyDown(engine::KeyCode::Escape);
        Frames(2);
    }
    // The first visible object of that name.
    engine::GameObject* Visible(const std::string& name, size_t index = 0) const {
        auto found = engine::SceneDump::FindVisibleObjects(engine, name);
        return index < found.size() ? found[index] : nullptr;
    }
    nlohmann::json Dump() const { return engine::SceneDump::Dump(engine); }

    engine::Engine engine;
    std::unique_ptr<engine::HeadlessHost> host;
    std::unique_ptr<engine::ScriptedShare> share;
    EditorScene scene;

  private:
    testsupport::TempDir data_;
    engine::Settings settings_;
    engine::FileStore files_;
    engine::ResourceStore resources_;
};

}  // namespace screentest
