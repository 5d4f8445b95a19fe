#include "platform/plugins/ShareOverlay.h"

#include "platform/engine/Engine.h"
#include "platform/plugins/SceneShare.h"

namespace engine {

void ShareOverlay::Update() {
    if (owner) owner->Tick();
}

void ShareOverlay::LateUpdate() {
    // Roots created after this one (a new screen) would otherwise cover the toasts.
    GameObject* root = gameObject();
    Engine* e = root->engine();
    if (!root->parent() && e && !e->roots().empty() && e->roots().back().get() != root)
        root->SetAsLastSibling();
}

void ShareOverlay::OnDestroy() {
    if (owner) owner->OverlayGone();
    owner = nullptr;
}

}  // namespace engine
