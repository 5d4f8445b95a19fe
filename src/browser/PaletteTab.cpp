#include "browser/PaletteTab.h"

#include <memory>
#include <utility>

#include "browser/GridTab.h"
#include "browser/TabViewController.h"
#include "browser/TableViewController.h"
#include "model/Layer.h"
#include "platform/plugins/ColorPicker.h"

PaletteTab::PaletteTab(const std::string& title, engine::SpritePtr iconSprite, Layer* myLayer,
                       engine::ColorPicker* colorPicker, PaletteTagFunction setPaletteTag)
    : Tab(title, std::move(iconSprite)),
      myLayer(myLayer),
      colorPicker(colorPicker),
      setPaletteTag(std::move(setPaletteTag)) {}

void PaletteTab::Select(TabViewController* controller) {
    tabViewController = controller;
    if (!myLayer) return;
    const auto parts = myLayer->GetCurrentParts();
    if (myLayer->isMultiselect() && parts.size() > 1) {
        controller->hideAllTabs();
        controller->viewGridTab();
        selected.clear();
        for (auto n : parts) selected.push_back("p/" + myLayer->GetTitle() + "_" + std::to_string(n));
        // The chooser is shown once and then forgotten: the grid keeps its
        // callback, which refers to this tab, not to the temporary one.
        GridTab chooser(
            "temp_selected", nullptr, [this](int32_t id) { ColorizePart(id); }, nullptr, selected);
        controller->OpenTab(chooser);
        // The chooser lists parts the avatar wears, none of them locked; its
        // title has no unlock counter, which would mark them all as locked.
        if (controller->tableViewController) controller->tableViewController->OnAllUnlocked();
    } else if (myLayer->isMultiselect() && parts.size() == 1) {
        OpenPalette(myLayer->GetTitle() + "_" + std::to_string(parts[0]));
    } else {
        OpenPalette(myLayer->GetTag());
    }
}

void PaletteTab::ColorizePart(int32_t id) {
    // The chooser's cells are the selected parts; a number outside them (the
    // grid's empty cells cannot be pressed) has nothing to recolour.
    if (id < 0 || static_cast<size_t>(id) >= selected.size()) return;
    OpenPalette(selected[static_cast<size_t>(id)].substr(2));
}

void PaletteTab::OpenPalette(const std::string& tag) {
    openTag = tag;
    if (setPaletteTag) setPaletteTag(tag);
    if (tabViewController) {
        tabViewController->hideAllTabs();
        tabViewController->viewPaletteTab();
    }
    if (colorPicker && myLayer) colorPicker->Show(myLayer->GetColor(tag));
}

void PaletteTab::AvatarChanged() {
    if (!colorPicker || !myLayer || openTag.empty()) return;
    colorPicker->Show(myLayer->GetColor(openTag));
}
