#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

class TabViewController;

namespace engine {
class GameObject;
class Image;
}  // namespace engine

// The Random button's locks on the tab bar. The tab on show carries a round
// toggle (lockToggle) at its icon's corner that locks its layer, so that
// Random keeps the layer's parts and colours, or frees it again; every other
// tab of a locked layer carries a small padlock (lockMark), so that what
// Random will keep shows at a glance. A layer's grid and palette tabs share
// its one lock. The locks themselves are kept in the settings (RandomChoices),
// never in the avatar file.
class TabLocks : public engine::ComponentOf<TabLocks> {
  public:
    TabLocks() = default;
    // It decorates the icons of one tab bar: one per screen, never on a template.
    TabLocks(const TabLocks&) = delete;

    TabViewController* tabs = nullptr;
    // Sides of the toggle and of the mark, in the tab bar's layout units.
    float toggleSide = 84;
    float markSide = 52;
    // The toggle's disc and padlock while its layer is free and while it is locked.
    engine::Color freeDisc, freeLock, lockedDisc, lockedLock;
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
        engine::GameObject* toggle = nullptr;
        engine::Image* face = nullptr;
        engine::GameObject* mark = nullptr;
    };
    void Decorate(engine::GameObject* icon);
    std::string CurrentTitle() const;

    std::vector<Decoration> decorations_;
    engine::SpritePtr freeSprite_, lockedSprite_, markSprite_;
};
