/*
 * Switches one cell's highlight and tint through pointers that SetCell hands over; each may be
 * null, and its switch then does nothing.
 */
#include "browser/TableCell.h"

#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"

namespace {
constexpr engine::Color kLockedTint{0.5f, 0.5f, 0.5f, 1};
}

void TableCell::SetCell(int32_t id, engine::Image* _image, engine::Image* _selecter,
                        engine::RectTransform* _transform, engine::Button* _button) {
    currentNumber = id;
    image = _image;
    selecter = _selecter;
    transform = _transform;
    button = _button;
}

// Only the highlight component is toggled, so the button on the same object keeps working.
void TableCell::Select(bool b) {
    if (selecter) selecter->SetEnabled(b);
}

void TableCell::Lock() {
    if (image) image->color = kLockedTint;
}

void TableCell::UnLock() {
    if (image) image->color = engine::Color::white();
}

// Passes each pointer through the clone map, so that a copied cell drives its own widgets instead
// of the original's.
void TableCell::OnCloned(const engine::CloneMap& map) {
    image = map.Remap(image);
    selecter = map.Remap(selecter);
    button = map.Remap(button);
    transform = map.Remap(transform);
}
