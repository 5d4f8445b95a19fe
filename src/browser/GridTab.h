#pragma once

#include <string>
#include <vector>

#include "browser/BrowserCallbacks.h"
#include "browser/Tab.h"

// A tab that fills the part grid with one picture per item.
class GridTab : public Tab {
  public:
    // `images` are resource paths, one per grid item in item order;
    // `selectedFunction` may be empty (then no cell is ever highlighted).
    GridTab(const std::string& title, engine::SpritePtr iconSprite, ItemClickFunction clickFunction,
            ItemSelectedFunction selectedFunction, std::vector<std::string> images);

    void Select(TabViewController* tabViewController) override;

    const std::vector<std::string>& GetImages() const { return images; }

  private:
    // Kept apart from the base title because it is what the grid names its
    // content (and its unlock counter) by.
    std::string title;
    std::vector<std::string> images;
    ItemClickFunction clickFunction;
    ItemSelectedFunction selectedFunction;
};
