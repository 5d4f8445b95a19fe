#pragma once

#include <optional>
#include <string>

#include "platform/services/Clipboard.h"

namespace engine {

// The desktop clipboard through SDL. It needs SDL's video subsystem; without
// one (a headless run) it reports that there is nothing to put the text on.
class SdlClipboard : public Clipboard {
  public:
    bool SetText(const std::string& utf8) override;
    std::optional<std::string> GetText() override;
};

}  // namespace engine
