/*
 * Turns pointer events into a pressed state and a click, and shows that state through the target
 * graphic's tint, where disabled wins over pressed.
 */
#include "platform/engine/widgets/Button.h"

#include "platform/engine/GameObject.h"

namespace engine {

void Button::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
    ApplyTint();
}

void Button::ApplyTint() {
    if (!targetGraphic) return;
    targetGraphic->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

// interactable and the colours are plain public fields, so refreshing each frame picks up changes
// made without a call.
void Button::LateUpdate() {
    ApplyTint();
}

void Button::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!interactable) return;
    pressed_ = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

}  // namespace engine
