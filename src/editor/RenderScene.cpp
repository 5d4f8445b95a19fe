/*
 * Builds a small object tree under two roots: an inactive one with the sprite and container
 * templates, and a canvas with the avatar area, the export overlay and two buttons. The Layers
 * component is added last, once every object it refers to exists, and gets them by plain field
 * assignment. The same pointers stay in the scene's members, which delete nothing.
 */
#include "editor/RenderScene.h"

#include "editor/Layers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"

RenderScene::RenderScene(engine::Engine& engine) {
    templates = engine.CreateRoot("templates");
    templates->SetActive(false);
    engine::GameObject* imageObject = templates->CreateChild("spriteTemplate");
    spriteTemplate = imageObject->AddComponent<engine::Image>();
    // Anchored and pivoted at the container's upper right corner, so that the
    // image size table's offsets count from the right and top edges.
    imageObject->transform().anchorMin = {1, 1};
    imageObject->transform().anchorMax = {1, 1};
    imageObject->transform().pivot = {1, 1};
    containerTemplate = templates->CreateChild("containerTemplate");
    containerTemplate->transform().Stretch();

    canvas = engine.CreateRoot("Canvas");
    canvas->AddComponent<engine::Canvas>();
    editor = canvas->CreateChild("editor");
    // The avatar area: 1024 x 1024 layout units at the top of the screen.
    editor->transform().anchorMin = {0.5f, 1};
    editor->transform().anchorMax = {0.5f, 1};
    editor->transform().pivot = {0.5f, 1};
    editor->transform().sizeDelta = {1024, 1024};

    exporter = canvas->CreateChild("exporter");
    exporter->transform().Stretch();
    exporter->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.5f);
    exporter->SetActive(false);
    progressBar = exporter->CreateChild("ProgressBar");
    // The anchors span 10% to 90% of the overlay's width, so the zero width in sizeDelta makes the
    // bar exactly 80% of it. With the pivot on the left edge, a change of width moves only the
    // right end.
    progressBar->transform().anchorMin = {0.1f, 0.5f};
    progressBar->transform().anchorMax = {0.9f, 0.5f};
    progressBar->transform().pivot = {0, 0.5f};
    progressBar->transform().sizeDelta = {0, 40};
    progressBar->AddComponent<engine::Image>();

    menuButton = canvas->CreateChild("menuButton");
    shareButton = canvas->CreateChild("shareButton");
    for (engine::GameObject* button : {menuButton, shareButton}) {
        button->transform().anchorMin = button->transform().anchorMax = {1, 1};
        button->transform().pivot = {1, 1};
        button->transform().sizeDelta = {120, 120};
    }
    // Both buttons hang from the upper right corner and are 120 wide, so moving this one 140 to
    // the left leaves a gap of 20 between them.
    shareButton->transform().anchoredPosition = {-140, 0};

    layers = editor->AddComponent<Layers>();
    layers->decodeFirstFrame = false;
    layers->spriteTemplate = spriteTemplate;
    layers->containerTemplate = containerTemplate;
    layers->exporter = exporter;
    layers->ProgressBar = progressBar;
    layers->menuButton = menuButton;
    layers->shareButton = shareButton;
}
