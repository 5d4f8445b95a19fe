#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/BrowserCallbacks.h"
#include "browser/Tab.h"

class Layer;

namespace engine {
class ColorPicker;
}

// A tab that opens the colour picker for one layer's colour key. For a
// multiselect layer with several parts selected it first shows a chooser grid
// (one cell per selected part) so the user picks which part to recolour.
class PaletteTab : public Tab {
  public:
    // `setPaletteTag` hears the colour key the picker edits from now on.
    PaletteTab(const std::string& title, engine::SpritePtr iconSprite, Layer* myLayer,
               engine::ColorPicker* colorPicker, PaletteTagFunction setPaletteTag);

    void Select(TabViewController* tabViewController) override;
    // Opens the colour picker for the colour key `tag`.
    void OpenPalette(const std::string& tag);
    // Click callback of the chooser grid: cell `id` is the id-th selected part.
    void ColorizePart(int32_t id);
    // Shows the open picker the colour its key has now.
    void AvatarChanged() override;

    const std::vector<std::string>& GetSelected() const { return selected; }

  private:
    // The tab bar that last selected this tab.
    TabViewController* tabViewController = nullptr;
    Layer* myLayer;
    engine::ColorPicker* colorPicker;
    PaletteTagFunction setPaletteTag;
    // The colour key this tab last opened the picker for.
    std::string openTag;
    // Preview paths offered by the chooser, rebuilt every time it opens.
    std::vector<std::string> selected;
};
