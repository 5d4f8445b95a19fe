#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/Catalogue.h"
#include "model/Layer.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Image.h"
#include "platform/services/ImageCodec.h"
#include "platform/services/ResourceStore.h"
#include "platform/services/Settings.h"
#include "support/AssetFolder.h"
#include "support/ProcessState.h"
#include "support/TempDir.h"

namespace modeltest {

// Each fixture's folders are named after it.
class TempDir : public testsupport::TempDir {
  public:
    TempDir() : testsupport::TempDir("model") {}
};

using testsupport::AssetFolder;

// Services, an engine and the two scene templates every layer needs. Tests
// write their assets first, then call Install() to index them. (The editor's
// tests build their controller on it: tests/editor/EditorFixture.h.)
class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::BeginTest();
        templates = engine.CreateRoot("templates");
        templates->SetActive(false);
        auto* imageObject = templates->CreateChild("spriteTemplate");
        spriteTemplate = imageObject->AddComponent<engine::Image>();
        // Anchor and pivot at the container's upper right corner: offsets count from there.
        imageObject->transform().anchorMin = {1, 1};
        imageObject->transform().anchorMax = {1, 1};
        imageObject->transform().pivot = {1, 1};
        containerTemplate = templates->CreateChild("containerTemplate");
        containerTemplate->transform().Stretch();
        // The avatar area: 1024 x 1024 layout units.
        area = engine.CreateRoot("area");
        area->transform().sizeDelta = {1024, 1024};
    }
    void TearDown() override {
        engine.Clear();
        testsupport::EndTest();
    }

    void Install() {
        store = std::make_unique<engine::ResourceStore>(assets.path());
        settings = std::make_unique<engine::Settings>(data.path() / "settings.bin");
        auto& platform = engine::Platform::Get();
        platform.resources = store.get();
        platform.settings = settings.get();
    }

    // A leaf layer with a container under the avatar area.
    std::unique_ptr<Layer> MakeLayer(const std::string& title, bool nullable = false,
                                     bool multiselect = false, const std::string& tag = "") {
        // An empty tag falls back to the title, and multiselect forces nullable: MakeLayer("hat",
        // false, true) passes the tag "hat" and true for both flags.
        auto layer = std::make_unique<Layer>(title, 0, tag.empty() ? title : tag, multiselect,
                                             nullable || multiselect, true, false, spriteTemplate);
        auto* container = containerTemplate->Instantiate(area);
        container->SetActive(true);
        container->name = title;
        layer->SetContainer(container);
        return layer;
    }

    // Lets a test write Parts({1, 2}) inside an assertion macro, where a bare {1, 2} would be
    // split at its comma.
    static std::vector<int32_t> Parts(std::vector<int32_t> v) { return v; }

    AssetFolder assets;
    TempDir data;
    std::unique_ptr<engine::ResourceStore> store;
    std::unique_ptr<engine::Settings> settings;
    engine::Engine engine;
    engine::GameObject* templates = nullptr;
    engine::Image* spriteTemplate = nullptr;
    engine::GameObject* containerTemplate = nullptr;
    engine::GameObject* area = nullptr;
};

}  // namespace modeltest
