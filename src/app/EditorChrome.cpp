#include "app/EditorChrome.h"

#include <algorithm>

#include "editor/Layers.h"
#include "platform/Platform.h"
#include "platform/engine/GameObject.h"
#include "platform/services/FileStore.h"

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

void EditorChrome::LateUpdate() {
    if (!menuPanel) return;
    if (menuOutside && menuOutside->activeSelf() != menuPanel->activeSelf())
        menuOutside->SetActive(menuPanel->activeSelf());
    // The panel hangs from the avatar square's left edge with the margin of the
    // menu button; on a small square it keeps that margin on the right too.
    if (GameObject* frame = menuPanel->parent()) {
        RectTransform& t = menuPanel->transform();
        const float room = frame->transform().rect().width - 2 * t.anchoredPosition.x;
        const float width = std::max(0.0f, std::min(menuWidth, room));
        if (t.sizeDelta.x != width) t.sizeDelta = {width, t.sizeDelta.y};
    }
}

void EditorChrome::OnCloned(const CloneMap& map) {
    layers = map.Remap(layers);
    menuPanel = map.Remap(menuPanel);
    menuOutside = map.Remap(menuOutside);
}
