#include "platform/ads/AdOverlay.h"

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/engine/Engine.h"

namespace engine {

namespace {
// The sharing plugin's root: its toasts and dialogs float over full-screen ads.
constexpr const char* kShareOverlayName = "NativeShareOverlay";
}  // namespace

void AdOverlay::Update() {
    if (owner) owner->Tick();
}

void AdOverlay::LateUpdate() {
    // Roots created after this one (a new screen) would otherwise cover the ads.
    GameObject* root = gameObject();
    Engine* e = root->engine();
    if (root->parent() || !e || e->roots().empty()) return;
    const auto& roots = e->roots();
    const size_t count = roots.size();
    GameObject* last = roots.back().get();
    if (last == root) return;
    if (last->name == kShareOverlayName) {
        if (count >= 2 && roots[count - 2].get() != root) root->SetSiblingIndex(static_cast<int>(count - 2));
        return;
    }
    root->SetAsLastSibling();
}

void AdOverlay::OnDestroy() {
    if (owner) owner->OverlayGone();
    owner = nullptr;
}

}  // namespace engine
