/*
 * Polls the shortcuts in each Update and hands them to the layers or the avatar files, doing
 * nothing while the exporter object is active.
 */
#include "app/EditorKeys.h"

#include "editor/Layers.h"
#include "files/DesktopAvatarFiles.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"

using namespace engine;

void EditorKeys::Update() {
    if (exporter && exporter->activeInHierarchy()) return;
    const int ctrl = KeyModifier::Ctrl;
    const int ctrlShift = KeyModifier::Ctrl | KeyModifier::Shift;
    // Either target may be null, which turns off just its own shortcuts.
    if (layers && Input::GetKeyDown(KeyCode::Z, ctrl)) layers->Undo();
    if (layers && (Input::GetKeyDown(KeyCode::Z, ctrlShift) || Input::GetKeyDown(KeyCode::Y, ctrl)))
        layers->Redo();
    if (files && Input::GetKeyDown(KeyCode::V, ctrl)) files->PasteFromClipboard();
}
