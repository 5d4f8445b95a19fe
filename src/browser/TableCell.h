#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Image;
class Button;
class RectTransform;
}  // namespace engine

// One recycled cell of the part grid: a picture child filling the cell, a
// highlight image on the cell itself (behind the picture) and a button. A
// locked item shows a light veil over its picture and a lock badge in the
// corner (see LockBadge.h).
class TableCell : public engine::ComponentOf<TableCell> {
  public:
    TableCell() = default;
    // Never on a template, so never copied.
    TableCell(const TableCell&) = delete;

    void SetCell(int32_t id, engine::Image* _image, engine::Image* _selecter,
                 engine::RectTransform* _transform, engine::Button* _button);
    void SetCurrentNumber(int32_t i) { currentNumber = i; }
    int32_t GetCurrentNumber() const { return currentNumber; }

    // Shows or hides the selection highlight.
    void Select(bool b);
    engine::Image* GetImage() const { return image; }
    engine::RectTransform* GetTransform() const { return transform; }
    engine::Image* GetSelecter() const { return selecter; }
    engine::Button* GetButton() const { return button; }

    // The veil over the picture and the badge that mark a locked item.
    void SetLockMarks(engine::GameObject* veil, engine::GameObject* badge);
    engine::GameObject* GetLockBadge() const { return lockBadge; }

    // Marks the item locked (veil and badge on); the item still reports presses.
    void Lock();
    void UnLock();
    bool IsLocked() const;
    // The cell shows no item: no picture and no lock marks.
    void Empty();

  private:
    int32_t currentNumber = 0;
    engine::Image* image = nullptr;
    engine::Image* selecter = nullptr;
    engine::Button* button = nullptr;
    engine::RectTransform* transform = nullptr;
    engine::GameObject* lockVeil = nullptr;
    engine::GameObject* lockBadge = nullptr;
};
