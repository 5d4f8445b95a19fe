#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// The consent step for personalised ads. In the listed (European and related) regions it
// asks the user once, with the consent panel, whether ads may be personalised and stores
// the answer under "NPA" in the settings store (0 yes, 1 no); elsewhere it asks nothing.
// Either way the step ends by starting the ads, and every ad request reads the stored
// answer when it is made.
class GDPR : public engine::ComponentOf<GDPR> {
  public:
    GDPR() = default;
    // Never on a template, so never copied.
    GDPR(const GDPR&) = delete;

    // A placeholder on a reserved domain until the maker's own privacy page is configured.
    static constexpr const char* kDefaultPrivacyLink = "https://example.org/avatar-maker/privacy";

    // Scene references and settings, in the order the design lists them; any object may be
    // left null.
    engine::GameObject* panel = nullptr;
    engine::GameObject* nextPanel = nullptr;
    std::string GDPRLink = kDefaultPrivacyLink;
    engine::GameObject* gdprButton = nullptr;
    // Ends the step: the editor screen wires it to Layers.StartAds. Called at every finish.
    std::function<void()> StartAds;

    // The panel's buttons.
    void ClickYes();
    void ClickNo();
    void ClickURL();
    // Shows the panel again so that the user can change the answer (the gdprButton's
    // action); the answer then ends the step once more.
    void OpenPanel();

    // Whether the panel is shown in this region (the list is the ad requests' too, which
    // wait for the answer there).
    static bool IsListedRegion(const std::string& region);

  protected:
    // The consent step, once before the first frame.
    void Start() override;

  private:
    void Answer(int npa);
    void GDPRFinish();
};
