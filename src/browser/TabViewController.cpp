/*
 * Builds the row of tab icons and switches the content area between the tabs. A press on an icon
 * reports the tab's title, then ChangeTab moves the pointer, records the number and has OpenTab
 * call the tab's Select, which gets this controller back to choose the grid or palette panel. The
 * vectors tabs and icons share one numbering, and currentTab is -1 until the first tab is added.
 */
#include "browser/TabViewController.h"

#include <cstdlib>

#include "browser/PointerController.h"
#include "browser/Tab.h"
#include "browser/TableViewController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/ScrollRect.h"

void TabViewController::AddTab(std::shared_ptr<Tab> tab, ChangeTabFunction changeTabFunction) {
    if (!tab) return;
    const int32_t n = tabsNum;
    tabs.push_back(tab);

    engine::GameObject* icon = nullptr;
    if (iconTemplate) {
        engine::GameObject* parent = iconsContainer ? iconsContainer->gameObject() : nullptr;
        icon = iconTemplate->Instantiate(parent ? parent : iconTemplate->parent());
        icon->name = "Icon " + tab->GetTitle();
        // The template may be an inactive prototype; its clones are shown.
        icon->SetActive(true);
        if (auto* image = icon->GetComponentInChildren<engine::Image>()) image->sprite = tab->GetIcon();

        engine::RectTransform& t = icon->transform();
        t.localScale = engine::Vector3::one();
        // With padding 20 and iconsSize 260, tab 2 sits at x = 540, and three tabs make the
        // container 820 wide.
        const float x = padding + static_cast<float>(iconsSize * n);
        t.SetLocalPosition({rightToLeft ? -x : x, -116.5f});
        t.SetOffsetMin({t.offsetMin().x, padding});
        t.SetOffsetMax({t.offsetMax().x, -padding});

        if (auto* button = icon->GetComponent<engine::Button>()) {
            std::string title = tab->GetTitle();
            // The listener keeps the tab's number, so tabs must not be reordered once their icons
            // exist.
            button->onClick.AddListener([this, title, n, changeTabFunction] {
                if (changeTabFunction) changeTabFunction(title);
                ChangeTab(n);
            });
        }
    }
    // Without a template a null is stored, which keeps icon i matched to tab i; users of GetIcon
    // must expect it.
    icons.push_back(icon);

    // The pointer is moved before currentTab changes, because the distance is measured from the
    // old tab. The first tab counts as one slot away from -1.
    UpdatePointerPosition(n);
    currentTab = n;
    tabsNum = n + 1;

    if (iconsContainer)
        iconsContainer->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                                  2 * padding + static_cast<float>(iconsSize * tabsNum));
}

void TabViewController::ChangeTab(int32_t tab) {
    if (tab < 0 || tab >= static_cast<int32_t>(tabs.size())) {
        engine::Debug::LogError("There is no tab number " + std::to_string(tab));
        return;
    }
    UpdatePointerPosition(tab);
    currentTab = tab;
    OpenTab(*tabs[static_cast<size_t>(tab)]);
}

void TabViewController::OpenTab(Tab& tab) {
    // Scrolling is stopped and the panel put back at its origin before Select, so the new content
    // doesn't inherit the old tab's offset or momentum.
    if (contentScrollRect) contentScrollRect->StopMovement();
    if (partsContainerTransform) partsContainerTransform->SetLocalPosition({0, 0});
    tab.Select(this);
}

void TabViewController::UpdateTab(int32_t iconsInRow) {
    // The column count is set before the tab is shown again, since the grid reads it while laying
    // out its content.
    if (tableViewController) tableViewController->tilesNumInRow = iconsInRow;
    // Before any tab is added (the layout step may come first) there is nothing to show again.
    if (currentTab < 0) return;
    ChangeTab(currentTab);
}

void TabViewController::UpdatePointerPosition(int32_t tabNum) {
    // Leaving early here also keeps the distance passed to MoveTo above zero, which it divides by.
    if (tabNum == currentTab) return;
    const float x = padding + static_cast<float>(tabNum * iconsSize);
    if (tabPointer)
        tabPointer->MoveTo(rightToLeft ? -x : x, static_cast<float>(std::abs(currentTab - tabNum)));
}

// Both panels go off together; a tab calls this first and then turns on the one it needs.
void TabViewController::hideAllTabs() {
    if (colorPicker) colorPicker->SetActive(false);
    if (partsContainerTransform) partsContainerTransform->gameObject()->SetActive(false);
}

void TabViewController::viewGridTab() {
    if (partsContainerTransform) partsContainerTransform->gameObject()->SetActive(true);
}

void TabViewController::viewPaletteTab() {
    if (colorPicker) colorPicker->SetActive(true);
}

void TabViewController::updateSelected() {
    if (tableViewController && tableViewController->hasPool()) tableViewController->updateSelected();
    // Whatever changed the avatar may have changed the colour the open palette shows.
    if (colorPicker && colorPicker->activeSelf() && currentTab >= 0 &&
        static_cast<size_t>(currentTab) < tabs.size())
        tabs[static_cast<size_t>(currentTab)]->AvatarChanged();
}

bool TabViewController::HasTab(const std::string& title) const {
    for (const auto& tab : tabs)
        if (tab->GetTitle() == title) return true;
    return false;
}

Tab* TabViewController::GetFirstTab() const {
    return tabs.empty() ? nullptr : tabs.front().get();
}
