#pragma once

#include <string>

namespace engine {

// Puts a UTF-8 text on the desktop clipboard. False (and a log line) when there is no
// clipboard to put it on, as in a headless run without a video driver.
bool SetClipboardText(const std::string& utf8);

}  // namespace engine
