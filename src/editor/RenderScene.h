#pragma once

namespace engine {
class Engine;
class GameObject;
class Image;
}  // namespace engine

class Layers;

// The smallest editor scene that can load, save and export avatars without
// the part browser: a canvas with the 1024 x 1024 avatar area holding the
// editor controller, its two templates, the export overlay with its progress
// bar, and the menu and share buttons that the save preview hides. The batch
// renderer runs on it; so can anything else that needs an editor without a UI.
// Scene references are set before the first frame, which runs the start-up.
class RenderScene {
  public:
    explicit RenderScene(engine::Engine& engine);

    engine::GameObject* canvas = nullptr;
    engine::GameObject* templates = nullptr;
    engine::Image* spriteTemplate = nullptr;
    engine::GameObject* containerTemplate = nullptr;
    engine::GameObject* editor = nullptr;
    Layers* layers = nullptr;
    engine::GameObject* exporter = nullptr;
    engine::GameObject* progressBar = nullptr;
    engine::GameObject* menuButton = nullptr;
    engine::GameObject* shareButton = nullptr;
};
