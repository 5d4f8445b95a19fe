#include "app/EditorChrome.h"

#include <algorithm>

#include "editor/Layers.h"
#include "platform/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/services/FileStore.h"
#include "screens/Rater.h"

using namespace engine;

void EditorChrome::Start() {
    // Taken before the menu controller sees the key, as the dialogs on top take it.
    if (gameObject() && gameObject()->engine())
        backKeyHandler = gameObject()->engine()->input().AddBackKeyHandler([this] {
            if (rater && rater->panel && rater->panel->activeSelf()) {
                rater->ClickCancel();
                return true;
            }
            if (exportSheet && exportSheet->activeSelf()) {
                exportSheet->SetActive(false);
                return true;
            }
            for (const GameObject* screen : waitingScreens)
                if (screen && !screen->isDestroyed() && screen->activeInHierarchy()) return true;
            return false;
        });
    // The editor has restored the automatic save by now (it starts earlier in
    // the scene); without one this is the very first start.
    if (!layers || !Platform::Get().files || Platform::Files().Exists("autoSave.avatar")) return;
    layers->changeColor("skin", Color(0.97f, 0.80f, 0.68f, 1));
    layers->changeColor("hair", Color(0.45f, 0.28f, 0.17f, 1));
    layers->changeColor("clothes", Color(0.36f, 0.52f, 0.86f, 1));
    layers->changeColor("earrings", Color(0.96f, 0.78f, 0.32f, 1));
}

void EditorChrome::LateUpdate() {
    if (!menuPanel) return;
    if (menuOutside && menuOutside->activeSelf() != menuPanel->activeSelf())
        menuOutside->SetActive(menuPanel->activeSelf());
}

void EditorChrome::OnDestroy() {
    if (backKeyHandler >= 0 && gameObject() && gameObject()->engine())
        gameObject()->engine()->input().RemoveBackKeyHandler(backKeyHandler);
    backKeyHandler = -1;
}
