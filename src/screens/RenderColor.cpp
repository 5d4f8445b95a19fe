#include "screens/RenderColor.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/widgets/Image.h"

void RenderColor::Awake() {
    _renderer = gameObject()->GetComponent<engine::Image>();
}

engine::Color RenderColor::color() const {
    if (!_renderer) return engine::Color::white();
    if (useSharedMaterial && _renderer->sharedMaterial) return _renderer->sharedMaterial->color;
    // Reading makes no instance: an image without one draws with the shared
    // colour, which is what an instance would start from.
    return _renderer->materialColor();
}

void RenderColor::SetColor(engine::Color value) {
    if (!_renderer) return;
    if (useSharedMaterial && _renderer->sharedMaterial)
        _renderer->sharedMaterial->color = value;
    else
        _renderer->material().color = value;
}
