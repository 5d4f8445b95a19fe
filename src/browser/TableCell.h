#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace engine {
class Image;
class Button;
class RectTransform;
}  // namespace engine

// One recycled cell of the part grid: a picture child filling the cell, a
// highlight image on the cell itself (behind the picture) and a button.
class TableCell : public engine::ComponentOf<TableCell> {
  public:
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

    // Greys the picture out; the item still reports presses.
    void Lock();
    void UnLock();

    void OnCloned(const engine::CloneMap& map) override;

  private:
    int32_t currentNumber = 0;
    engine::Image* image = nullptr;
    engine::Image* selecter = nullptr;
    engine::Button* button = nullptr;
    engine::RectTransform* transform = nullptr;
};
