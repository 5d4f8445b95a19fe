#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserCallbacks.h"
#include "platform/engine/Component.h"

class Tab;
class PointerController;
class TableViewController;

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
}  // namespace engine

// The tab bar: a row of tab icons, the pointer under the current one, and the
// content area that shows either the part grid or the colour picker panel.
class TabViewController : public engine::ComponentOf<TabViewController> {
  public:
    TabViewController() = default;
    // Owns its tabs and the icons it made for them: one per screen, never on a template.
    TabViewController(const TabViewController&) = delete;

    // Scene references and values.
    float padding = 20;
    engine::GameObject* iconTemplate = nullptr;  // cloned per tab: image, rectangle, button
    engine::RectTransform* iconsContainer = nullptr;
    engine::RectTransform* partsContainerTransform = nullptr;  // the grid's content panel
    engine::GameObject* colorPicker = nullptr;                 // the colour picker panel
    engine::ScrollRect* contentScrollRect = nullptr;
    PointerController* tabPointer = nullptr;
    TableViewController* tableViewController = nullptr;
    int32_t iconsSize = 260;
    // Right-to-left languages start the row at the right: the icons and the
    // pointer are placed from the right edge of the icons' container (which
    // the scene anchors there, as it does the icon template and the pointer).
    bool rightToLeft = false;

    // Appends a tab and creates its icon; the new tab becomes the current tab
    // number (the pointer moves to it) but its content is not shown.
    void AddTab(std::shared_ptr<Tab> tab, ChangeTabFunction changeTabFunction);
    // Makes tab number `tab` current and shows it.
    void ChangeTab(int32_t tab);
    // Shows any tab's content (it need not be added) without changing the current tab.
    void OpenTab(Tab& tab);
    // Sets the grid's column count and shows the current tab again.
    void UpdateTab(int32_t iconsInRow);
    void UpdatePointerPosition(int32_t tabNum);
    void hideAllTabs();
    void viewGridTab();
    void viewPaletteTab();
    void updateSelected();
    bool HasTab(const std::string& title) const;
    Tab* GetFirstTab() const;
    void SetCellClickEvent(ItemClickFunction listener) { cellClick = std::move(listener); }
    void SetSelectedFunction(ItemSelectedFunction listener) { selectedFunction = std::move(listener); }

    int32_t GetCurrentTab() const { return currentTab; }
    int32_t GetTabsNum() const { return tabsNum; }
    const std::vector<std::shared_ptr<Tab>>& GetTabs() const { return tabs; }
    // The icon object created for tab number `i`.
    engine::GameObject* GetIcon(int32_t i) const { return icons.at(static_cast<size_t>(i)); }

  private:
    int32_t currentTab = -1;
    ItemClickFunction cellClick;
    ItemSelectedFunction selectedFunction;
    std::vector<std::shared_ptr<Tab>> tabs;
    int32_t tabsNum = 0;
    std::vector<engine::GameObject*> icons;
};
