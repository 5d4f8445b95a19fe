#pragma once

#include "platform/engine/Component.h"

class DesktopAvatarFiles;
class Layers;
namespace engine {
class GameObject;
}

// The editor's keyboard shortcuts in a window: Ctrl+Z undoes, Ctrl+Shift+Z
// and Ctrl+Y redo, Ctrl+V pastes an avatar code. None of them acts while an
// export runs (its overlay is shown), since the export restores the avatar it
// started from when it ends.
class EditorKeys : public engine::ComponentOf<EditorKeys> {
  public:
    EditorKeys() = default;
    // Never on a template, so never copied.
    EditorKeys(const EditorKeys&) = delete;

    Layers* layers = nullptr;
    DesktopAvatarFiles* files = nullptr;
    engine::GameObject* exporter = nullptr;

  protected:
    void Update() override;
};
