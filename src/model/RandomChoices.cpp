/*
 * Reads and writes the Random button's choices straight through the settings store, keeping no
 * copy, so each call sees the current values. Every method tests the settings pointer first,
 * because Prefs() asserts on it and then dereferences it.
 */
#include "model/RandomChoices.h"

#include "platform/Platform.h"
#include "platform/services/Settings.h"

bool RandomChoices::IsLocked(const std::string& title) {
    if (!engine::Platform::Get().settings) return false;
    return engine::Platform::Prefs().GetInt(LockKey(title), 0) == 1;
}

void RandomChoices::SetLocked(const std::string& title, bool locked) {
    if (!engine::Platform::Get().settings) return;
    // An unlocked layer leaves no key behind.
    if (locked)
        engine::Platform::Prefs().SetInt(LockKey(title), 1);
    else
        engine::Platform::Prefs().DeleteKey(LockKey(title));
}

RandomColors RandomChoices::Colors() {
    if (!engine::Platform::Get().settings) return RandomColors::Any;
    // Any stored value other than 1, like an absent key, reads as Any.
    return engine::Platform::Prefs().GetInt(kColorsKey, 0) == 1 ? RandomColors::Presets : RandomColors::Any;
}

void RandomChoices::SetColors(RandomColors colors) {
    if (engine::Platform::Get().settings)
        engine::Platform::Prefs().SetInt(kColorsKey, colors == RandomColors::Presets ? 1 : 0);
}
