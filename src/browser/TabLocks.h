#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "browser/LockBadge.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

class TabViewController;

namespace engine {
class GameObject;
class Image;
}  // namespace engine

// The Random button's locks on the tab bar. The tab on show carries a
// toggle (lockToggle) beside its icon that locks its layer, so that Random
// keeps the layer's parts and colours, or frees it again; every other tab of
// a locked layer carries the locked look small (lockMark), so that what
// Random will keep shows at a glance. Both are a die with a padlock, never
// the locked part's round badge, and both sit in the room the icon leaves on
// its tab's far side (the side of the next tab), clear of either icon. A
// layer's grid and palette tabs share its one lock. The locks themselves are
// kept in the settings (RandomChoices), never in the avatar file.
class TabLocks : public engine::ComponentOf<TabLocks> {
  public:
    TabLocks() = default;
    // It decorates the icons of one tab bar: one per screen, never on a template.
    TabLocks(const TabLocks&) = delete;

    TabViewController* tabs = nullptr;
    // Sides of the toggle and of the mark, in the tab bar's layout units.
    float toggleSide = 84;
    float markSide = 52;
    // How the toggle looks while its layer is free and while it is locked (the mark's look).
    lockmarks::RandomLockLook freeLook, lockedLook;
    // Hears every change the toggle makes, with the layer's title.
    std::function<void(const std::string& title, bool locked)> onToggled;

    // Locks or frees the layer of the tab on show.
    void Toggle();
    // Brings the toggle and the marks in line with the tabs and the locks.
    void Refresh();

  protected:
    void LateUpdate() override { Refresh(); }

  private:
    struct Decoration {
        engine::GameObject* icon = nullptr;
        engine::GameObject* toggle = nullptr;
        engine::Image* face = nullptr;
        engine::GameObject* mark = nullptr;
    };
    void Decorate(engine::GameObject* icon);
    // Puts a decoration of the given side beside its tab's icon, on the far side.
    void Place(engine::GameObject* icon, engine::GameObject* decoration, float side) const;
    std::string CurrentTitle() const;

    std::vector<Decoration> decorations_;
    engine::SpritePtr freeSprite_, lockedSprite_;
};
