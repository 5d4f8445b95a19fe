/*
 * Holds the parts of one grid cell and switches its highlight, picture and lock marks. The table
 * builds the objects, hands them over through SetCell and SetLockMarks, and reuses the cell for
 * other items as rows scroll.
 */
#include "browser/TableCell.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"

namespace {
void SetShown(engine::GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}
}  // namespace

void TableCell::SetCell(int32_t id, engine::Image* _image, engine::Image* _selecter,
                        engine::RectTransform* _transform, engine::Button* _button) {
    currentNumber = id;
    image = _image;
    selecter = _selecter;
    transform = _transform;
    button = _button;
}

void TableCell::Select(bool b) {
    if (selecter) selecter->SetEnabled(b);
}

void TableCell::SetLockMarks(engine::GameObject* veil, engine::GameObject* badge) {
    lockVeil = veil;
    lockBadge = badge;
}

void TableCell::Lock() {
    // The picture keeps its own colours: a darker tint would read as a colour of the part.
    if (image) image->color = engine::Color::white();
    SetShown(lockVeil, true);
    SetShown(lockBadge, true);
}

void TableCell::UnLock() {
    if (image) image->color = engine::Color::white();
    SetShown(lockVeil, false);
    SetShown(lockBadge, false);
}

// The badge's active state is the only record of the lock, so a cell given no badge never counts
// as locked.
bool TableCell::IsLocked() const {
    return lockBadge && lockBadge->activeSelf();
}

// The number and highlight stay as they were; the table's updateSelected then clears the highlight
// because the picture is off.
void TableCell::Empty() {
    if (image) image->SetEnabled(false);
    SetShown(lockVeil, false);
    SetShown(lockBadge, false);
}
