#include "app/EditorChrome.h"

#include "editor/Layers.h"
#include "platform/Platform.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/services/FileStore.h"
#include "screens/Rater.h"

using namespace engine;

void EditorChrome::Start() {
    // The editor has restored the automatic save by now (it starts earlier in
    // the scene); without one this is the very first start.
    if (!layers || !Platform::Get().files || Platform::Files().Exists("autoSave.avatar")) return;
    layers->changeColor("skin", Color(0.97f, 0.80f, 0.68f, 1));
    layers->changeColor("hair", Color(0.45f, 0.28f, 0.17f, 1));
    layers->changeColor("clothes", Color(0.36f, 0.52f, 0.86f, 1));
    layers->changeColor("earrings", Color(0.96f, 0.78f, 0.32f, 1));
}

void EditorChrome::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape)) return;
    if (rater && rater->panel && rater->panel->activeSelf()) {
        rater->ClickCancel();
        return;
    }
    for (GameObject* p : panels)
        if (p && p->activeSelf()) {
            p->SetActive(false);
            return;
        }
}

void EditorChrome::OnCloned(const CloneMap& map) {
    layers = map.Remap(layers);
    rater = map.Remap(rater);
    for (auto*& p : panels) p = map.Remap(p);
}
