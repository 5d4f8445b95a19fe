/*
 * Keeps an editable copy of a gradient's colours beside the Gradient component and pushes it over
 * only when Apply is called.
 */
#include "platform/plugins/ColorPickerGradient.h"

#include "platform/engine/Log.h"
#include "platform/engine/widgets/Gradient.h"

namespace engine {

Gradient* ColorPickerGradient::graphic() const {
    return gameObject() ? gameObject()->GetComponent<Gradient>() : nullptr;
}

void ColorPickerGradient::Awake() {
    // Colours already present win; only an empty array is filled from the gradient.
    if (!vertexColors.empty()) return;
    if (Gradient* g = graphic()) vertexColors = g->vertexColors;
}

void ColorPickerGradient::Apply() {
    Gradient* g = graphic();
    if (!g) {
        Debug::LogWarning("ColorPickerGradient on " + name() + ": no gradient to apply the colours to");
        return;
    }
    g->Apply(vertexColors);
}

ColorPickerGradient* ColorPickerGradient::AddTo(GameObject* object, std::vector<Color> corners) {
    auto* g = object->AddComponent<Gradient>();
    g->corners = true;
    // Copied here, because the element below takes the same vector by move.
    g->vertexColors = corners;
    auto* element = object->AddComponent<ColorPickerGradient>();
    element->vertexColors = std::move(corners);
    return element;
}

}  // namespace engine
