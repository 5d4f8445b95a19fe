/*
 * Decides when the rating prompt appears and when it may appear next. ShowIfDue compares the
 * stored time with the clock, keeps the moment in currentUnixTime and opens the panel. Either
 * button then adds its delay to that moment, saves the sum, hides the panel and shows a toast.
 * ShowIfDue has to set currentUnixTime before a click, or the delay counts from 0.
 */
#include "screens/Rater.h"

#include <algorithm>
#include <limits>

#include "localisation/Keys.h"
#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StorePage.h"
#include "platform/engine/Time.h"
#include "platform/plugins/NativeShare.h"
#include "platform/services/Settings.h"

bool Rater::shownThisRun = false;

namespace {

int32_t ClampToInt32(int64_t value) {
    // A value past either end becomes that end: 2147483647 + 604800 is stored as 2147483647.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void LongToast(Keys key) {
    engine::NativeShare* share = engine::Platform::Get().share;
    if (!share) {
        engine::Debug::LogWarning("No sharing plugin: the toast \"" + std::string(KeyName(key)) +
                                  "\" is not shown");
        return;
    }
    share->ShowToast(Local::getInstance().getText(key), engine::NativeShare::ToastLength::Long);
}

}  // namespace

void Rater::StoreNextPromptTime(int32_t delay) {
    if (!engine::Platform::Get().settings) {
        engine::Debug::LogError("No settings store: the next rating prompt time is not kept");
        return;
    }
    engine::Settings& settings = engine::Platform::Prefs();
    // Added in 64 bits: a base time near the end of the 32-bit range must not wrap
    // round to a time in the past, which would ask again at once.
    settings.SetInt(kShowTimeKey, ClampToInt32(int64_t{currentUnixTime} + delay));
    settings.Save();
}

void Rater::ClickOK() {
    StoreNextPromptTime(kAcceptedDelay);
    if (panel) panel->SetActive(false);
    LongToast(Keys::gratitude);
    engine::Application::OpenURL(engine::StorePage::MarketAddress(engine::Application::identifier()));
}

void Rater::ClickCancel() {
    StoreNextPromptTime(kPostponedDelay);
    if (panel) panel->SetActive(false);
    LongToast(Keys::newattempt);
}

bool Rater::IsDue(const engine::Settings& settings, int64_t now) {
    // With nothing stored the first prompt is due at once; a stored time is due from that very
    // second on.
    return !settings.HasKey(kShowTimeKey) || now >= settings.GetInt(kShowTimeKey);
}

bool Rater::ShowIfDue() {
    // A missing panel or settings store leaves the run's flag unset, so a later call can still
    // show the prompt.
    if (shownThisRun || !panel || !engine::Platform::Get().settings) return false;
    const int64_t now = engine::Time::UtcNowSeconds();
    if (!IsDue(engine::Platform::Prefs(), now)) return false;
    currentUnixTime = ClampToInt32(now);
    shownThisRun = true;
    panel->SetActive(true);
    return true;
}
