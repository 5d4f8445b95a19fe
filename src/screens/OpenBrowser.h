#pragma once

#include <string>

#include "platform/engine/Component.h"

// A button's way to an outside address: the page opens in the browser, or in
// the app the system has for it (see Application::OpenURL).
class OpenBrowser : public engine::ComponentOf<OpenBrowser> {
  public:
    void OpenHTML(const std::string& url);
};
