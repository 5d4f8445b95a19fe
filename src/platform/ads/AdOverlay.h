#pragma once

#include "platform/engine/Component.h"

namespace engine {

class SimulatedAdNetwork;

// The simulated ad network's foothold in the scene: it sits on the network's canvas root,
// gives the network its per-frame turn (answers to loads, countdowns, events), and keeps
// the root above the app's screens, so that full-screen ads cover them and take the taps
// first. Toasts and dialogs of the sharing plugin stay above the ads, as system toasts do.
class AdOverlay : public ComponentOf<AdOverlay> {
  public:
    explicit AdOverlay(SimulatedAdNetwork* network = nullptr) : owner(network) {}
    // Cleared by the network when it goes away before the scene does.
    SimulatedAdNetwork* owner;

  protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
};

}  // namespace engine
