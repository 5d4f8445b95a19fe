#pragma once

#include <string>

#include "platform/engine/Sprite.h"

class TabViewController;

// One entry of the tab bar: an icon, a title, and what it shows in the
// content area when selected. Plain class; the tab bar owns its tabs.
class Tab {
  public:
    Tab(std::string title, engine::SpritePtr iconSprite);
    virtual ~Tab() = default;
    Tab(const Tab&) = delete;
    Tab& operator=(const Tab&) = delete;

    const std::string& GetTitle() const { return title; }
    const engine::SpritePtr& GetIcon() const { return icon; }

    // Shows this tab's content in the given tab bar.
    virtual void Select(TabViewController* tabViewController) = 0;
    // The avatar changed under the open tab (a random avatar, a reset, a load):
    // what the tab shows of it follows. Most tabs show nothing of it.
    virtual void AvatarChanged() {}

  protected:
    engine::SpritePtr icon;
    std::string title;
};
