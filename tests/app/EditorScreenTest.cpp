// The editor screen's small behaviours as a user meets them: the palette
// after a random avatar, the back key with dialogs over panels, the menu
// closed by a tap beside it, the wheel over the tab bar; and a start that
// draws nothing it does not show.
#include <string>
#include <vector>

#include "EditorScreen.h"
#include "browser/PaletteTab.h"
#include "browser/TabViewController.h"
#include "editor/Layers.h"
#include "platform/engine/widgets/Button.h"
#include "platform/plugins/ColorPicker.h"
#include "screens/Rotator.h"

namespace {

using screentest::EditorScreen;

TEST(EditorScreen, TheOpenPaletteShowsItsKeysColourAfterRandom) {
    EditorScreen editor(1080, 1920);
    TabViewController& tabs = *editor.scene.tabViewController;
    int32_t palette = -1;
    for (int32_t t = 0; t < tabs.GetTabsNum() && palette < 0; ++t)
        if (dynamic_cast<PaletteTab*>(tabs.GetTabs()[static_cast<size_t>(t)].get())) palette = t;
    ASSERT_GE(palette, 0);
    tabs.GetIcon(palette)->GetComponent<engine::Button>()->onClick.Invoke();
    editor.Frames(2);
    Layers& layers = *editor.scene.layers;
    ASSERT_FALSE(layers.PaletteTag.empty());
    Layer* layer = layers.layersDictionary.Find(tabs.GetTabs()[static_cast<size_t>(palette)]->GetTitle());
    ASSERT_NE(layer, nullptr);

    for (int attempt = 0; attempt < 3; ++attempt) {
        const engine::Color before = editor.scene.colorPicker->color();
        editor.Tap(editor.Visible("randomButton"));
        const engine::Color now = layer->GetColor(layers.PaletteTag);
        EXPECT_EQ(editor.scene.colorPicker->color(), now) << "attempt " << attempt;
        EXPECT_NE(now, before) << "a random colour differs from the last one";
    }
}

TEST(EditorScreen, TheBackKeyClosesTheTopmostDialogFirst) {
    EditorScreen editor(1080, 1920);
    editor.scene.UnlockPanel->SetActive(true);
    std::string pressed;
    editor.share->ShowAlert("Title", "Message", "OK", [&](const std::string& label) { pressed = label; });
    editor.Frames(2);
    ASSERT_TRUE(editor.share->dialogShown());

    editor.Back();
    EXPECT_FALSE(editor.share->dialogShown());
    EXPECT_EQ(pressed, "OK") << "as its button would";
    EXPECT_TRUE(editor.scene.UnlockPanel->activeSelf()) << "the editor did not see that key";

    editor.Back();
    EXPECT_FALSE(editor.scene.UnlockPanel->activeSelf());
}

TEST(EditorScreen, ATapBesideTheOpenMenuClosesIt) {
    EditorScreen editor(1080, 1920);
    editor.Tap(editor.Visible("menuButton"));
    ASSERT_TRUE(editor.scene.menuPanel->activeSelf());
    const int32_t tab = editor.scene.tabViewController->GetCurrentTab();

    // On a tab icon beside the card: the menu closes and the tab bar does not take the tap.
    const engine::Rect open = editor.scene.menuPanel->transform().WorldRect();
    const engine::GameObject* icon = nullptr;
    for (const char* name : {"Icon head", "Icon hair", "Icon eyes", "Icon eyebrows"})
        for (size_t k = 0; !icon && editor.Visible(name, k); ++k)
            if (!editor.Visible(name, k)->transform().WorldRect().Overlaps(open))
                icon = editor.Visible(name, k);
    ASSERT_NE(icon, nullptr);
    editor.Tap(icon);
    EXPECT_FALSE(editor.scene.menuPanel->activeSelf());
    EXPECT_EQ(editor.scene.tabViewController->GetCurrentTab(), tab);

    // A tap in the menu itself (its margin, beside the entries) leaves it open;
    // its button closes it again.
    editor.Tap(editor.Visible("menuButton"));
    const engine::Rect card = editor.scene.menuPanel->transform().WorldRect();
    editor.Tap(engine::Vector2{card.x + 10, card.yMax() - 10});
    EXPECT_TRUE(editor.scene.menuPanel->activeSelf());
    editor.Tap(editor.Visible("menuButton"));
    EXPECT_FALSE(editor.scene.menuPanel->activeSelf());
}

TEST(EditorScreen, TheWheelScrollsTheTabBar) {
    EditorScreen editor(1080, 1920);
    engine::GameObject* icons = editor.engine.FindObject("iconsContainer");
    ASSERT_NE(icons, nullptr);
    const float start = icons->transform().anchoredPosition.x;
    const engine::Vector2 over = editor.engine.FindObject("tabBar")->transform().WorldRect().center();
    // Turned towards the user: on along the row.
    editor.engine.input().QueuePointer({engine::PointerEvent::Type::Wheel, over, -2});
    editor.Frames(2);
    const float along = icons->transform().anchoredPosition.x;
    EXPECT_LT(along, start);
    editor.engine.input().QueuePointer({engine::PointerEvent::Type::Wheel, over, 5});
    editor.Frames(2);
    EXPECT_FLOAT_EQ(icons->transform().anchoredPosition.x, start) << "back to the start, and no further";
}

}  // namespace

TEST(EditorScreen, TheHiddenSpinnersHaveDrawnNoFrameAfterTheStart) {
    EditorScreen editor(1080, 1920);
    std::vector<Rotator*> spinners;
    for (const auto& root : editor.engine.roots()) root->GetComponentsInChildren(spinners);
    ASSERT_GE(spinners.size(), 2u) << "the export overlay's and the loading screen's";
    for (const Rotator* spinner : spinners) {
        ASSERT_FALSE(spinner->cadrs.empty());
        for (const auto& frame : spinner->cadrs) {
            EXPECT_FALSE(frame->isLoaded()) << spinner->name() << " " << frame->name;
            // Its size is known all the same, for the layout.
            EXPECT_GT(frame->rect().width, 0);
        }
    }
}
