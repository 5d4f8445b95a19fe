#pragma once

#include "platform/engine/Component.h"

namespace engine {

class SceneShare;

// The sharing plugin's foothold in the scene: it sits on the plugin's own canvas root,
// gives the plugin its per-frame turn, and keeps that root last among the roots so that
// toasts and dialogs are drawn over everything and take the taps first.
class ShareOverlay : public ComponentOf<ShareOverlay> {
  public:
    explicit ShareOverlay(SceneShare* share = nullptr) : owner(share) {}
    // Cleared by the plugin when it goes away before the scene does.
    SceneShare* owner;

  protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
};

}  // namespace engine
