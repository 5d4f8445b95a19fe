/*
 * Runs the tab bar inside the complete browser scene, so that a tab change is seen in the icons,
 * the pointer, the grid and the colour panel together. Tabs come in through AddGridTab, which
 * wires two separate recorders: `changes` collects titles from the function given to the bar,
 * `clicks` collects item numbers from the tab's own cell callback. Adding tabs only lines up icons
 * and moves the pointer; a test has to call ChangeTab or tap an icon before the grid shows
 * content.
 */
#include "browser/TabViewController.h"

#include <gtest/gtest.h>

#include "browser/BrowserScene.h"
#include "browser/GridTab.h"
#include "browser/Tab.h"

using namespace browsertest;
using engine::Debug;

namespace {

class TabViewControllerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Debug::SetEcho(false);
        assets = new TempFolder();
        WritePreviews(assets->path(), "hair", 30);
        WritePreviews(assets->path(), "eyes", 10);
        // Only "hair" gets an icon file, so the other tabs cover an icon without a picture.
        WritePicture(assets->path() / "icons/hair.png");
    }
    static void TearDownTestSuite() {
        delete assets;
        assets = nullptr;
        Debug::SetEcho(true);
    }
    // Each test gets its own scene, and one frame runs first so that the grid has started before
    // tabs use it. `bar` points into that scene and is valid only as long as the scene lives.
    void SetUp() override {
        Debug::ClearLines();
        scene = std::make_unique<BrowserScene>(assets->path());
        scene->Step();
        bar = scene->tabBar;
    }

    void AddGridTab(const std::string& title, int items) {
        auto tab = std::make_shared<GridTab>(
            title, scene->resources.LoadSprite("icons/" + title), [this](int32_t n) { clicks.push_back(n); },
            nullptr, PreviewPaths(title, items));
        bar->AddTab(tab, [this](const std::string& t) { changes.push_back(t); });
    }
    void AddThreeTabs() {
        AddGridTab("hair", 30);
        AddGridTab("eyes", 10);
        AddGridTab("background", 0);
    }
    // Frames until the pointer rests.
    void Settle() { scene->Step(30); }
    float PointerX() const { return scene->pointer->rectTransform().anchoredPosition.x; }

    static TempFolder* assets;
    std::unique_ptr<BrowserScene> scene;
    TabViewController* bar = nullptr;
    std::vector<int32_t> clicks;
    std::vector<std::string> changes;
};

TempFolder* TabViewControllerTest::assets = nullptr;

}  // namespace

TEST_F(TabViewControllerTest, AddedTabsLineUpTheirIconsAndTheLastBecomesCurrent) {
    AddThreeTabs();
    // Icons are 240 wide with 20 between them, so each starts 260 after the one before: 20, 280,
    // 540.
    const float xs[] = {20, 280, 540};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject* icon = bar->GetIcon(i);
        EXPECT_EQ(icon->name, "Icon " + bar->GetTabs()[static_cast<size_t>(i)]->GetTitle());
        EXPECT_EQ(icon->parent(), scene->iconsContainer->gameObject());
        EXPECT_TRUE(icon->activeSelf());
        EXPECT_FLOAT_EQ(icon->transform().localPosition().x, xs[i]);
        EXPECT_FLOAT_EQ(icon->transform().offsetMin().y, 20);
        EXPECT_FLOAT_EQ(icon->transform().offsetMax().y, -20);
        EXPECT_FLOAT_EQ(icon->transform().rect().height, 300 - 40);
    }
    EXPECT_EQ(bar->GetIcon(0)->GetComponent<engine::Image>()->sprite->name, "hair");
    EXPECT_FALSE(bar->GetIcon(1)->GetComponent<engine::Image>()->sprite);
    // 820 is the 40 the scene gives the container plus three icon steps of 260.
    EXPECT_FLOAT_EQ(scene->iconsContainer->rect().width, 820);
    EXPECT_EQ(bar->GetCurrentTab(), 2);
    EXPECT_EQ(bar->GetTabsNum(), 3);
    // Adding shows nothing yet.
    EXPECT_EQ(scene->grid->GetContentTitle(), "");
    Settle();
    EXPECT_FLOAT_EQ(PointerX(), 540);

    // Back to tab 0 over two slots: half way after 1/22 s, there after 2/22 s.
    bar->ChangeTab(0);
    scene->engine.Frame(1.0f / 22);
    EXPECT_NEAR(PointerX(), 280, 0.01f);
    scene->engine.Frame(1.0f / 22);
    EXPECT_NEAR(PointerX(), 20, 0.01f);
    EXPECT_EQ(bar->GetCurrentTab(), 0);
    EXPECT_EQ(scene->grid->GetContentTitle(), "hair");
    EXPECT_TRUE(scene->content->gameObject()->activeSelf());
    EXPECT_FALSE(scene->colorPickerPanel->activeSelf());
    // ChangeTab called from code leaves the change function alone; only a pressed icon calls it.
    EXPECT_TRUE(changes.empty());
}

TEST_F(TabViewControllerTest, PressingAnIconCallsTheChangeFunctionThenShowsItsTabFromTheTop) {
    AddThreeTabs();
    bar->ChangeTab(0);
    Settle();
    scene->ScrollTo(500);
    // Scrolling 500 passes two whole rows of 240, so the grid has really left its top position,
    // where this number is -4.
    ASSERT_GT(scene->grid->GetBottomNum(), -4);

    // The current tab's icon: reloaded at its top, the pointer stays.
    scene->Tap(bar->GetIcon(0));
    EXPECT_EQ(changes, std::vector<std::string>{"hair"});
    EXPECT_FLOAT_EQ(scene->content->localPosition().y, 0);
    EXPECT_EQ(scene->grid->GetBottomNum(), -4);
    EXPECT_FALSE(scene->pointer->isMoving());
    EXPECT_FLOAT_EQ(PointerX(), 20);

    scene->Tap(bar->GetIcon(1));
    EXPECT_EQ(changes, (std::vector<std::string>{"hair", "eyes"}));
    EXPECT_EQ(bar->GetCurrentTab(), 1);
    EXPECT_EQ(scene->grid->GetContentTitle(), "eyes");
    Settle();
    EXPECT_FLOAT_EQ(PointerX(), 280);

    // The grid's cells report to the tab's own click callback.
    scene->Tap(scene->CellShowing(3)->gameObject());
    // Item 3 ends the first row of four, so its centre lies inside the view and the tap can reach
    // it.
    EXPECT_EQ(clicks, std::vector<int32_t>{3});
}

TEST_F(TabViewControllerTest, TabsAreFoundByTheirExactTitle) {
    EXPECT_EQ(bar->GetFirstTab(), nullptr);
    AddThreeTabs();
    struct Case {
        const char* title;
        bool found;
    } cases[] = {
        {"background", true}, {"Background", false}, {"backgroun", false}, {"eyes", true}, {"", false}};
    // Case, a missing last letter and the empty title each have to fail, which rules out prefix or
    // case-blind matching.
    for (const auto& c : cases) EXPECT_EQ(bar->HasTab(c.title), c.found) << c.title;
    ASSERT_NE(bar->GetFirstTab(), nullptr);
    EXPECT_EQ(bar->GetFirstTab()->GetTitle(), "hair");
}

TEST_F(TabViewControllerTest, ColumnCountChangeLaysTheCurrentTabOutAgainAtItsTop) {
    // Before any tab exists (the first layout step may come first) it only stores the count.
    bar->UpdateTab(2);
    EXPECT_EQ(scene->grid->tilesNumInRow, 2);
    bar->ChangeTab(0);
    // A number without a tab is logged and otherwise ignored, so this call is harmless on an empty
    // bar.
    EXPECT_TRUE(Debug::Contains("There is no tab number 0"));

    AddThreeTabs();
    bar->ChangeTab(1);
    scene->ScrollTo(300);
    bar->UpdateTab(4);
    EXPECT_EQ(scene->grid->GetContentTitle(), "eyes");
    // Four columns leave five gaps of 40: (1000 - 200) / 4 = 200.
    EXPECT_FLOAT_EQ(scene->grid->GetTileSize(), 200);
    EXPECT_FLOAT_EQ(scene->content->localPosition().y, 0);
    bar->UpdateTab(2);
    EXPECT_FLOAT_EQ(scene->grid->GetTileSize(), (1000 - 3 * 40) / 2.0f);
    EXPECT_EQ(bar->GetCurrentTab(), 1);
    // With tiles of 440 the second row starts 520 below the top, outside the 400 high view, yet
    // items 2 and 3 already have cells because the pool reaches past the visible rows.
    for (int item = 0; item < 4; ++item) EXPECT_NE(scene->CellShowing(item), nullptr);
}
