/*
 * Looks up the text of a key and hands it to the sharing plugin as a long toast, turning a
 * standard exception from either step into a log entry.
 */
#include "localisation/Toast.h"

#include <exception>
#include <string>

#include "localisation/Local.h"
#include "platform/Platform.h"
#include "platform/engine/Log.h"
#include "platform/plugins/NativeShare.h"

void ShowLocalisedToast(Keys key) {
    engine::NativeShare* share = engine::Platform::Get().share;
    if (!share) return;
    try {
        share->ShowToast(Local::getInstance().getText(key), engine::NativeShare::ToastLength::Long);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("No text for the message ") + std::string(KeyName(key)) + ": " +
                                e.what());
    }
}
