/*
 * Looks up localised texts and hands them to the sharing plugin as toasts, giving up quietly when
 * the plugin or the main text is absent.
 */
#include "localisation/Toast.h"

#include <exception>
#include <string>
#include <utility>

#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/engine/Log.h"
#include "platform/plugins/NativeShare.h"

void ShowLocalisedToast(Keys key) {
    engine::NativeShare* share = engine::Platform::Get().share;
    if (!share) return;
    if (auto text = Local::FindText(key)) share->ShowToast(*text, engine::NativeShare::ToastLength::Long);
}

void ShowLocalisedActionToast(Keys key, Keys action, std::function<void()> onAction) {
    engine::NativeShare* share = engine::Platform::Get().share;
    if (!share) return;
    auto text = Local::FindText(key);
    if (!text) return;
    // The callback is moved only on this branch; without a label it is dropped uncalled.
    if (auto label = Local::FindText(action))
        share->ShowActionToast(*text, *label, std::move(onAction));
    else
        share->ShowToast(*text, engine::NativeShare::ToastLength::Long);
}
