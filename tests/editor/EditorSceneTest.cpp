#include <gtest/gtest.h>

#include "browser/GridTab.h"
#include "browser/PaletteTab.h"
#include "browser/TabViewController.h"
#include "browser/TableCell.h"
#include "browser/TableViewController.h"
#include "editor/EditorFixture.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/services/FileStore.h"

using editortest::EditorFixture;

namespace {

// The editor with a canvas and a part browser: a tab bar with icon buttons
// and a part grid, so that the start-up fills real tabs.
class EditorSceneTest : public EditorFixture {
  protected:
    // Call after Install().
    Layers* Start(int width = 1080, int height = 1920, float dpi = 480) {
        engine.screenWidth = width;
        engine.screenHeight = height;
        engine.dpi = dpi;
        auto* canvasObject = engine.CreateRoot("canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        auto* browser = canvasObject->CreateChild("browser");
        browser->transform().Stretch();
        tabs = browser->AddComponent<TabViewController>();
        auto* icon = templates->CreateChild("icon");
        icon->AddComponent<engine::Image>();
        icon->AddComponent<engine::Button>();
        tabs->iconTemplate = icon;
        tabs->iconsContainer = &browser->CreateChild("icons")->transform();
        auto* content = browser->CreateChild("content");
        content->transform().anchorMin = {0, 1};
        content->transform().anchorMax = {1, 1};
        content->transform().pivot = {0, 1};
        grid = browser->AddComponent<TableViewController>();
        grid->partsContainerTransform = &content->transform();
        tabs->partsContainerTransform = &content->transform();
        tabs->tableViewController = grid;
        return MakeEditor([this](Layers& l) {
            l.canvas = canvas;
            l.tabViewController = tabs;
        });
    }

    std::vector<std::string> TabTitles() const {
        std::vector<std::string> titles;
        for (const auto& tab : tabs->GetTabs()) titles.push_back(tab->GetTitle());
        return titles;
    }

    engine::Canvas* canvas = nullptr;
    TabViewController* tabs = nullptr;
    TableViewController* grid = nullptr;
};

TEST_F(EditorSceneTest, StartUpFillsTheTabBar) {
    assets.Text("xml/avatar.xml",
                "<parts>"
                "<l file='background'/>"
                "<l file='face'/>"                  // one fixed part: nothing to choose
                "<l file='hat' nullable='true'/>"   // one part that can be taken off
                "<l file='hair' colorize='true'/>"  // a grid and a palette
                "<l file='brows' tag='hair'/>"      // takes colours, no palette of its own
                "</parts>");
    assets.Parts("background", 3);
    assets.Parts("face", 1);
    assets.Parts("hat", 1);
    assets.Parts("hair", 4);
    assets.Parts("brows", 2);
    assets.Png("icons/hair");
    Install();
    Layers* layers = Start();

    EXPECT_EQ(TabTitles(), (std::vector<std::string>{"background", "hat", "hair", "hair", "brows"}));
    const auto& all = tabs->GetTabs();
    auto* background = dynamic_cast<GridTab*>(all[0].get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetImages(),
              (std::vector<std::string>{"MediaIcon", "p/background_0", "p/background_1", "p/background_2"}));
    EXPECT_EQ(background->GetIcon(), nullptr);  // no icon packaged: a tab without one
    EXPECT_NE(dynamic_cast<GridTab*>(all[2].get())->GetIcon(), nullptr);
    EXPECT_NE(dynamic_cast<PaletteTab*>(all[3].get()), nullptr);

    // Tab 0 is open and its layer current; the face still shows its only part.
    EXPECT_EQ(tabs->GetCurrentTab(), 0);
    EXPECT_EQ(grid->GetContentTitle(), "background");
    EXPECT_EQ(layers->currentLayer, layers->layersDictionary.Find("background"));
    EXPECT_EQ(layers->layersDictionary.Find("face")->GetImage()->sprite->name, "face_0");

    // Either tab of the hair makes the hair current.
    for (int32_t tab : {2, 3}) {
        layers->changeLayer("background");
        tabs->GetIcon(tab)->GetComponent<engine::Button>()->onClick.Invoke();
        EXPECT_EQ(layers->currentLayer, layers->layersDictionary.Find("hair")) << tab;
    }
}

TEST_F(EditorSceneTest, WithoutABackgroundTheFirstTabIsCurrentAndCellsChooseOnEveryChild) {
    assets.Text("xml/avatar.xml",
                "<parts>"
                "<l file='hair' nullable='true'><c file='front' z='5'/><c file='back' z='1'/></l>"
                "<l file='eyes'/>"
                "</parts>");
    assets.Parts("hair", 3, false);
    assets.Parts("front", 3);
    assets.Parts("back", 3);
    assets.Parts("eyes", 3);
    Install();
    settings->SetInt("unlocks-hair", 3);
    Layers* layers = Start();
    EXPECT_EQ(TabTitles(), (std::vector<std::string>{"hair", "eyes"}));
    EXPECT_EQ(layers->currentLayer, layers->layersDictionary.Find("hair"));
    EXPECT_EQ(dynamic_cast<GridTab*>(tabs->GetTabs()[0].get())->GetImages(),
              (std::vector<std::string>{"p/hair_0", "p/hair_1", "p/hair_2"}));

    // A tap on the grid cell of item 1 goes through ChangePart to both children.
    TableCell* cell = nullptr;
    for (TableCell* c : grid->GetCachePool())
        if (c->GetCurrentNumber() == 1) cell = c;
    ASSERT_NE(cell, nullptr);
    grid->click(cell);
    Layer& hair = *layers->layersDictionary.Find("hair");
    EXPECT_EQ(hair.GetChilds()[0]->GetImage()->sprite->name, "front_1");
    EXPECT_EQ(hair.GetChilds()[1]->GetImage()->sprite->name, "back_1");
    EXPECT_TRUE(cell->GetSelecter()->enabled());
}

TEST_F(EditorSceneTest, LayoutFollowsTheScreen) {
    assets.Text("xml/avatar.xml", "<parts><l file='eyes'/></parts>");
    assets.Parts("eyes", 3);
    Install();
    // A phone, where the banner strip is kept free.
    engine.application().platform = engine::RuntimePlatform::Android;
    Layers* layers = Start(1080, 1920, 480);
    auto browserRect = [&] { return layers->tabViewTransform->WorldRect(); };
    ASSERT_EQ(layers->tabViewTransform, &tabs->rectTransform());

    // Portrait: the avatar square on top, the browser below it down to the banner strip.
    EXPECT_EQ(grid->tilesNumInRow, 4);
    EXPECT_FLOAT_EQ(browserRect().yMax(), 1920 - 1080);
    EXPECT_FLOAT_EQ(browserRect().yMin(), 165);
    EXPECT_FLOAT_EQ(browserRect().width, 1080);

    // Landscape at another scale: the avatar square on the right.
    engine.screenWidth = 1280;
    engine.screenHeight = 720;
    engine.dpi = 320;
    engine.Frame(1.0f / 60);
    EXPECT_EQ(grid->tilesNumInRow, 2);
    EXPECT_NEAR(browserRect().xMax(), 1280 - 720, 0.01);
    EXPECT_NEAR(browserRect().yMax(), 720, 0.01);
    EXPECT_NEAR(browserRect().yMin(), 70, 0.01);
    EXPECT_EQ(layers->oldResolution, engine::Vector2(1280, 720));

    engine.screenWidth = 1080;
    engine.screenHeight = 1920;
    engine.dpi = 480;
    engine.Frame(1.0f / 60);
    EXPECT_EQ(grid->tilesNumInRow, 4);
    EXPECT_NEAR(browserRect().xMax(), 1080, 0.01);
    EXPECT_NEAR(browserRect().yMax(), 840, 0.01);
}

// A manual load refreshes the grid's marks to the loaded selection; the clear
// before it had marked the default part.
TEST_F(EditorSceneTest, AManualLoadMarksTheLoadedPartsInTheGrid) {
    assets.Text("xml/avatar.xml", "<parts><l file='background'/></parts>");
    assets.Parts("background", 6);
    Install();
    engine::FileStore files(data.path() / "data");
    engine::Platform::Get().files = &files;
    settings->SetInt("unlocks-background", 6);
    Layers* layers = Start();
    ASSERT_TRUE(files.WriteText(
        "slot1.avatar", "{\"parts\" : [{\"title\" : \"background\", \"parts\" : [2]}], \"colors\" : []}"));
    auto marked = [&] {
        std::vector<int32_t> cells;
        for (TableCell* c : grid->GetCachePool())
            if (c->GetSelecter()->enabled()) cells.push_back(c->GetCurrentNumber());
        return cells;
    };
    ASSERT_EQ(marked(), std::vector<int32_t>{1});  // cell 0 is the picker, cell 1 part 0
    layers->LoadAvatar(true, "slot1");
    EXPECT_EQ(layers->layersDictionary.Find("background")->GetCurrentParts(), Parts({2}));
    EXPECT_EQ(marked(), std::vector<int32_t>{3});
    engine::Platform::Get().files = nullptr;
}

}  // namespace
