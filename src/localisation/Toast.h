#pragma once

#include <functional>

#include "localisation/Keys.h"

// Shows a long toast with the localised text of `key` through the sharing
// plugin. A missing text costs the user the message only: it is logged, never
// thrown, so that whatever the toast reports on stays done. Without a sharing
// plugin (a test without one, the batch command) nothing is shown.
void ShowLocalisedToast(Keys key);

// The same toast with an action beside its text (the localised `action`),
// which runs `onAction` when pressed; without the action's text, the plain toast.
void ShowLocalisedActionToast(Keys key, Keys action, std::function<void()> onAction);
