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

    // The regions in which the panel is shown, as one string of two-letter codes. "GI" is
    // listed twice; the test is a plain substring search, so an empty code counts as listed.
    static constexpr const char* kRegions =
        "AT BE BG HR CY CZ DK EE FI FR DE GR HU IE IT LV LT LU MT NL PL PT RO SK SI ES SE GB GF GP MQ ME YT "
        "RE MF GI AX PM GL BL SX AW CW WF PF NC TF AI BM IO VG KY FK MS PN SH GS TC AD LI MC SM VA JE GG GI "
        "CH";
    // A placeholder until the maker's own privacy page is configured.
    static constexpr const char* kDefaultPrivacyLink = "https://www.example.com/avatar-maker/privacy";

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

    static bool IsListedRegion(const std::string& region);

  protected:
    // The consent step, once before the first frame.
    void Start() override;

  private:
    void Answer(int npa);
    void GDPRFinish();
};
