#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/widgets/Graphic.h"

namespace engine {

// A press target: fires onClick when released over itself. Its target graphic
// (the Graphic on the same object unless set) shows the pressed and disabled
// states through its tint.
class Button : public ComponentOf<Button>,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
  public:
    Event<> onClick;
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool isPressed() const { return pressed_; }
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;
    void OnPointerClick(PointerEventData&) override;
    void OnCloned(const CloneMap& map) override { targetGraphic = map.Remap(targetGraphic); }

  protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

  private:
    void ApplyTint();
    bool pressed_ = false;
};

}  // namespace engine
