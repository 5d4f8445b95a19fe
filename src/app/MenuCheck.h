#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

// A menu entry that switches a choice on and off: a round box at the entry's
// start shows a tick while the choice is on. A tap on the entry switches it
// and leaves the menu open, so that the user sees what the tap did.
class MenuCheck : public engine::ComponentOf<MenuCheck> {
  public:
    MenuCheck() = default;
    // Wired to its entry's button: one per entry, never on a template.
    MenuCheck(const MenuCheck&) = delete;

    std::function<bool()> isOn;
    std::function<void(bool)> set;

    // Gives an entry made by MenuPanel::AddEntry its box and tick (the
    // caption moves over to make room) and makes its button switch the choice.
    static MenuCheck* AddTo(engine::Button* entry, const std::string& name, std::function<bool()> isOn,
                            std::function<void(bool)> set);

    void Toggle();
    void Refresh();

  protected:
    // The choice may have changed while the menu was closed.
    void OnEnable() override { Refresh(); }

  private:
    engine::Image* box_ = nullptr;
    engine::GameObject* tick_ = nullptr;
};
