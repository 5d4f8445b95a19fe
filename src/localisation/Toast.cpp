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
    if (auto text = Local::FindText(key)) share->ShowToast(*text, engine::NativeShare::ToastLength::Long);
}
