#pragma once

#include <string>

#include "model/RandomFill.h"

// What the user chose for the Random button, kept in the settings store and
// never in the avatar file (whose bytes stay what they are): the layers it
// leaves alone, and whether it draws only preset colours. Without a settings
// store nothing is locked and colours are of any kind.
class RandomChoices {
  public:
    // The settings key of a top-level layer's lock: 1 while it is locked.
    static std::string LockKey(const std::string& title) { return "randomLock-" + title; }
    // The settings key of the colour choice: 1 for preset colours.
    static constexpr const char* kColorsKey = "randomColors";

    static bool IsLocked(const std::string& title);
    static void SetLocked(const std::string& title, bool locked);
    static RandomColors Colors();
    static void SetColors(RandomColors colors);
};
