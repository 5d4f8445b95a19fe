/*
 * Selecting the tab swaps the content area to the grid and then refills that grid with the title,
 * picture paths and callbacks kept here.
 */
#include "browser/GridTab.h"

#include <utility>

#include "browser/TabViewController.h"
#include "browser/TableViewController.h"

GridTab::GridTab(const std::string& title, engine::SpritePtr iconSprite, ItemClickFunction clickFunction,
                 ItemSelectedFunction selectedFunction, std::vector<std::string> images)
    : Tab(title, std::move(iconSprite)),
      title(title),
      images(std::move(images)),
      clickFunction(std::move(clickFunction)),
      selectedFunction(std::move(selectedFunction)) {}

void GridTab::Select(TabViewController* tabViewController) {
    // Hiding comes first because it also switches off the grid panel that the next call shows.
    tabViewController->hideAllTabs();
    tabViewController->viewGridTab();
    if (tabViewController->tableViewController)
        tabViewController->tableViewController->SetContent(title, images, clickFunction, selectedFunction);
}
