#pragma once

#include <functional>

#include "editor/Layers.h"
#include "model/ModelFixture.h"
#include "platform/Platform.h"
#include "support/FakeShare.h"

namespace editortest {

// The model's fixture with the editor object and its controller on top.
class EditorFixture : public modeltest::ModelTest {
  protected:
    // The model's services and the sharing plugin that the gallery picker and the messages use.
    void Install() {
        ModelTest::Install();
        engine::Platform::Get().share = &share;
    }

    // The editor object with its controller; the first frame runs the start-up.
    Layers* MakeEditor(const std::function<void(Layers&)>& configure = {}) {
        editor = engine.CreateRoot("editor");
        editor->transform().sizeDelta = {1024, 1024};
        Layers* layers = editor->AddComponent<Layers>();
        layers->spriteTemplate = spriteTemplate;
        layers->containerTemplate = containerTemplate;
        if (configure) configure(*layers);
        engine.Frame(1.0f / 60);
        return layers;
    }

    testsupport::FakeShare share;
    engine::GameObject* editor = nullptr;
};

}  // namespace editortest
