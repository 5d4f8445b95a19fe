#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Settings;
}  // namespace engine

// The two buttons of the rating panel, which asks the user to rate the app in
// the app store. OK stores the next prompt time 30 days on, thanks the user and
// opens the app's store page; cancel stores it 7 days on and says the app will
// ask again. Both write the settings store to disk before the panel goes.
//
// The times count from `currentUnixTime`, the UTC clock's seconds when the
// panel was shown (ShowIfDue sets it). What shows the panel is the screen's
// choice: the editor calls ShowIfDue after an export that reached the gallery.
class Rater : public engine::ComponentOf<Rater> {
  public:
    Rater() = default;
    // Never on a template, so never copied.
    Rater(const Rater&) = delete;

    static constexpr const char* kShowTimeKey = "showTime";
    static constexpr int32_t kAcceptedDelay = 2592000;  // 30 days
    static constexpr int32_t kPostponedDelay = 604800;  // 7 days

    engine::GameObject* panel = nullptr;
    int32_t currentUnixTime = 0;

    void ClickOK();
    void ClickCancel();

    // Shows the panel when the prompt is due: "showTime" is absent or has
    // passed, and the panel has not been shown yet in this run of the program
    // (whatever screen showed it). True when it was shown.
    bool ShowIfDue();
    // Whether the stored next prompt time allows a prompt at UTC time `now`.
    static bool IsDue(const engine::Settings& settings, int64_t now);
    // Forgets that the panel was shown in this run (for tests).
    static void ForgetThisRun() { shownThisRun = false; }

  private:
    void StoreNextPromptTime(int32_t delay);
    static bool shownThisRun;
};
