// What the user chooses for the Random button, on the editor screen as the
// program builds it: the lock toggle on the tab on show, the padlocks on the
// other tabs of locked layers, and the menu's preset colours.
#include <algorithm>
#include <string>
#include <vector>

#include "EditorScreen.h"
#include "browser/TabViewController.h"
#include "editor/Layers.h"
#include "model/RandomChoices.h"
#include "platform/engine/widgets/Image.h"
#include "platform/plugins/ColorPickerWidget.h"

namespace {

using screentest::EditorScreen;

TEST(RandomChoicesFlow, TheLockToggleKeepsItsLayerThroughRandom) {
    EditorScreen editor(1080, 1920);
    Layers& layers = *editor.scene.layers;
    Layer& hair = *layers.layersDictionary.Find("hair");
    editor.Tap(editor.Visible("Icon hair"));
    ASSERT_EQ(engine::SceneDump::FindVisibleObjects(editor.engine, "lockToggle").size(), 1u)
        << "one toggle, on the tab on show";
    EXPECT_EQ(editor.Visible("lockMark"), nullptr);

    editor.Tap(editor.Visible("lockToggle"));
    EXPECT_TRUE(RandomChoices::IsLocked("hair"));
    EXPECT_EQ(editor.share->currentToast(), "Random keeps this layer as it is.");
    const std::vector<int32_t> parts = hair.GetCurrentParts();
    const engine::Color colour = hair.GetColor("hair");

    // On another tab the hair's tab shows a padlock, and Random leaves the hair alone.
    editor.Tap(editor.Visible("Icon head"));
    engine::GameObject* mark = editor.Visible("lockMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parent(), editor.Visible("Icon hair"));
    std::vector<std::vector<int32_t>> eyes;
    for (int i = 0; i < 5; ++i) {
        editor.Tap(editor.Visible("randomButton"));
        EXPECT_EQ(hair.GetCurrentParts(), parts);
        EXPECT_EQ(hair.GetColor("hair"), colour);
        eyes.push_back(layers.layersDictionary.Find("eyes")->GetCurrentParts());
    }
    EXPECT_GT(std::count(eyes.begin(), eyes.end(), eyes.front()), 0);
    EXPECT_LT(std::count(eyes.begin(), eyes.end(), eyes.front()), 5) << "the free layers change";

    // Freed again from its own tab, the hair changes with the rest.
    editor.Frames(400);  // the first toast has gone
    editor.Tap(editor.Visible("Icon hair"));
    editor.Tap(editor.Visible("lockToggle"));
    EXPECT_FALSE(RandomChoices::IsLocked("hair"));
    EXPECT_EQ(editor.share->currentToast(), "Random changes this layer again.");
    bool changed = false;
    for (int i = 0; i < 4 && !changed; ++i) {
        editor.Tap(editor.Visible("randomButton"));
        changed = hair.GetCurrentParts() != parts || hair.GetColor("hair") != colour;
    }
    EXPECT_TRUE(changed);
}

// The toggle and the marks sit on the far side of their tab's icon (the
// side of the next tab, mirrored in Arabic), clear of every icon's picture,
// and the toggle stays a touch target on a small screen.
TEST(RandomChoicesFlow, TheLocksSitBesideTheirIconsClearOfEveryPicture) {
    struct Case {
        int width, height;
        const char* language;
    } cases[] = {{1080, 1920, "en"}, {1080, 1920, "ar"}, {480, 480, "en"}, {480, 480, "ar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.language);
        EditorScreen editor(c.width, c.height, engine::RuntimePlatform::Desktop, c.language);
        const bool rightToLeft = std::string(c.language) == "ar";
        editor.Tap(editor.Visible("Icon hair"));
        editor.Tap(editor.Visible("lockToggle"));
        editor.Tap(editor.Visible("Icon head"));
        engine::GameObject* toggle = editor.Visible("lockToggle");
        engine::GameObject* mark = editor.Visible("lockMark");
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(mark, nullptr);
        EXPECT_GE(toggle->transform().WorldRect().width + 0.5f, editor.engine.MinTouchPixels());
        auto picture = [](const engine::GameObject* icon) {
            return icon->GetComponent<engine::Image>()->DrawnRect(icon->transform().WorldRect());
        };
        for (engine::GameObject* decoration : {toggle, mark}) {
            const engine::Rect at = decoration->transform().WorldRect();
            const engine::Rect own = picture(decoration->parent());
            EXPECT_TRUE(rightToLeft ? at.xMax() <= own.x + 0.5f : at.x >= own.xMax() - 0.5f)
                << decoration->name << " is not on its icon's far side";
            for (const auto& icon :
                 editor.scene.tabViewController->iconsContainer->gameObject()->children()) {
                const engine::Rect over = at.Intersect(picture(icon.get()));
                EXPECT_FALSE(over.width > 1 && over.height > 1)
                    << decoration->name << " covers " << icon->name;
            }
        }
    }
}

TEST(RandomChoicesFlow, PresetColoursFromTheMenuGiveNaturalTones) {
    EditorScreen editor(1080, 1920);
    Layers& layers = *editor.scene.layers;
    editor.Tap(editor.Visible("menuButton"));
    EXPECT_EQ(editor.Visible("presetColorsCheckTick"), nullptr);
    editor.Tap(editor.Visible("presetColorsButton"));
    EXPECT_TRUE(editor.scene.menuPanel->activeSelf()) << "the menu stays open to show the tick";
    EXPECT_NE(editor.Visible("presetColorsCheckTick"), nullptr);
    EXPECT_EQ(RandomChoices::Colors(), RandomColors::Presets);
    editor.Tap(editor.Visible("menuButton"));

    const std::vector<engine::Color> skin = engine::ColorPickerWidget::PresetsFor("skin");
    const std::vector<engine::Color> hair = engine::ColorPickerWidget::PresetsFor("hair");
    for (int i = 0; i < 8; ++i) {
        editor.Tap(editor.Visible("randomButton"));
        const engine::Color face = layers.layersDictionary.Find("head")->GetColor("skin");
        const engine::Color hairColour = layers.layersDictionary.Find("hair")->GetColor("hair");
        EXPECT_NE(std::find(skin.begin(), skin.end(), face), skin.end()) << i;
        EXPECT_NE(std::find(hair.begin(), hair.end(), hairColour), hair.end()) << i;
    }

    editor.Tap(editor.Visible("menuButton"));
    editor.Tap(editor.Visible("presetColorsButton"));
    EXPECT_EQ(editor.Visible("presetColorsCheckTick"), nullptr);
    EXPECT_EQ(RandomChoices::Colors(), RandomColors::Any);
}

}  // namespace
