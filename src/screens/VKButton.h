#pragma once

#include <string>

#include "platform/engine/Component.h"

// A button that opens the maker's page on the VK social network. It is offered
// only where that network is used: when the device language is Russian,
// Belarusian or Ukrainian; elsewhere its object is hidden when it starts. A
// press opens the page and hides the button until the screen is built again.
class VKButton : public engine::ComponentOf<VKButton> {
  public:
    // The maker page's address, a setting of the app.
    static std::string& makerPage();
    // Whether the button is offered for a device language as the engine names it.
    static bool IsOfferedFor(const std::string& systemLanguage);

    void Click();

  protected:
    void Start() override;
};
