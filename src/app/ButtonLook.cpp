/*
 * Picks the fill and label colours from the button's interactable state in each LateUpdate,
 * skipping missing parts.
 */
#include "app/ButtonLook.h"

#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"

void ButtonLook::LateUpdate() {
    if (!button) return;
    const bool on = button->interactable;
    if (fill) fill->color = on ? fillOn : fillOff;
    if (label) label->color = on ? inkOn : inkOff;
}
