/*
 * Builds small scenes from boxes at known screen positions and compares them with what SceneDump
 * reports. One test asks which objects of a name can be seen and how much of one shows; the other
 * reads the whole tree back as JSON. Both start from the fixture's pixel canvas, so expected
 * rectangles follow by adding up parent offsets.
 */
#include "platform/engine/script/SceneDump.h"

#include <gtest/gtest.h>

#include "platform/engine/Sprite.h"
#include "platform/engine/script/ScriptTestScene.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/Text.h"

using namespace engine;
using scripttest::Box;

namespace {

class SceneDumpTest : public ::testing::Test {
  protected:
    SceneDumpTest() {
        // The size must be set before PixelCanvas, which copies it into the canvas's reference
        // resolution; otherwise box units would not be screen pixels.
        engine.screenWidth = 400;
        engine.screenHeight = 800;
        root = scripttest::PixelCanvas(engine);
    }
    Engine engine;
    GameObject* root;
};

TEST_F(SceneDumpTest, VisibleObjectsAreActiveOnScreenAndInsideEveryViewport) {
    // A scrolling page (outer viewport) holding a second viewport on its right half.
    GameObject* view = Box(root, "View", {0, 400, 400, 200});  // screen y 400..600
    view->AddComponent<RectMask>();
    // Content starts at screen y 400 - 600 = -200, so a child's screen y is its own y less 200:
    // 700 becomes 500.
    GameObject* content = Box(view, "Content", {0, -600, 400, 1000});
    GameObject* inner = Box(content, "Inner", {200, 600, 200, 400});  // screen x 200..400
    inner->AddComponent<RectMask>();
    // Comments give each item's screen rectangle, y up.
    GameObject* inside = Box(content, "Item", {10, 700, 100, 100});      // 10,500 .. 110,600
    GameObject* straddling = Box(content, "Item", {10, 550, 100, 100});  // 10,350 .. 110,450
    Box(content, "Item", {10, 300, 100, 100});                           // below the viewport
    // Its screen x is 200 - 150 = 50 to 150, which the outer mask would let through, so only the
    // nested mask can exclude it.
    Box(inner, "Item", {-150, 50, 100, 100});  // inside the page but left of the inner viewport
    GameObject* innerItem = Box(inner, "Item", {10, 50, 100, 100});  // 210,450 .. 310,550
    Box(root, "Item", {500, 10, 50, 50});                            // right of the screen
    Box(root, "Item", {10, 10, 0, 0});                               // no area
    GameObject* hidden = Box(root, "Hidden", {0, 0, 400, 800});
    Box(hidden, "Item", {10, 10, 50, 50});
    // The child's own flag is left alone, so it must be ruled out through its parent.
    hidden->SetActive(false);
    GameObject* loose = Box(root, "Loose", {0, 0, 50, 50});
    loose->AddComponent<RectMask>()->SetEnabled(false);
    GameObject* overflowing = Box(loose, "Item", {60, 0, 50, 50});  // a disabled mask clips nothing

    // The expected order runs down the screen, not by creation: innerItem's top edge is at 550 and
    // straddling's at 450, though straddling was made first.
    EXPECT_EQ(SceneDump::FindVisibleObjects(engine, "Item"),
              (std::vector<GameObject*>{inside, innerItem, straddling, overflowing}));

    auto part = SceneDump::VisibleRect(engine, *straddling);
    ASSERT_TRUE(part);
    EXPECT_EQ(*part, Rect(10, 400, 100, 50));  // only the half inside the viewport
    // This box covers the whole screen, so being inactive is the sole reason for an empty result.
    EXPECT_FALSE(SceneDump::VisibleRect(engine, *hidden));
}

TEST_F(SceneDumpTest, DumpHoldsLayoutImagesAndTextsNested) {
    GameObject* panel = Box(root, "Panel", {20, 700, 200, 50});  // top left at 20, 50
    auto* image = panel->AddComponent<Image>();
    image->sprite = Sprite::FromTexture(std::make_shared<Texture2D>(2, 2), "frame_07");
    // These fractions are exact in binary, so the float values equal the double literals in the
    // JSON comparison below.
    image->color = {1, 0.5f, 0, 0.25f};
    image->SetEnabled(false);
    Box(panel, "Label", {0, 0, 200, 50})->AddComponent<Text>()->text = "Save";
    Box(panel, "Flat", {0, 0, 10, 10})->AddComponent<Image>();
    Box(root, "Off", {0, 0, 10, 10})->SetActive(false);

    nlohmann::json dump = SceneDump::Dump(engine);
    EXPECT_EQ(dump["screen"], (nlohmann::json{{"width", 400}, {"height", 800}}));
    ASSERT_EQ(dump["roots"].size(), 1u);
    const nlohmann::json& canvas = dump["roots"][0];
    EXPECT_EQ(canvas["name"], "Canvas");
    ASSERT_EQ(canvas["children"].size(), 2u);

    const nlohmann::json& p = canvas["children"][0];
    EXPECT_EQ(p["name"], "Panel");
    EXPECT_EQ(p["activeSelf"], true);
    EXPECT_EQ(p["activeInHierarchy"], true);
    // The dump's rect measures y down from the top, 800 - (700 + 50) = 50, while anchoredPosition
    // keeps the y-up 700.
    EXPECT_EQ(p["rect"], (nlohmann::json{{"x", 20}, {"y", 50}, {"w", 200}, {"h", 50}}));
    EXPECT_EQ(p["anchoredPosition"], (nlohmann::json{20, 700}));
    EXPECT_EQ(p["sizeDelta"], (nlohmann::json{200, 50}));
    EXPECT_EQ(p["image"],
              (nlohmann::json{{"sprite", "frame_07"}, {"color", {1, 0.5, 0, 0.25}}, {"enabled", false}}));
    // Absence is tested with contains because indexing a const JSON object with a missing key is
    // undefined.
    EXPECT_FALSE(p.contains("text"));
    ASSERT_EQ(p["children"].size(), 2u);
    EXPECT_EQ(p["children"][0]["text"], "Save");
    EXPECT_FALSE(p["children"][0].contains("image"));
    EXPECT_TRUE(p["children"][1]["image"]["sprite"].is_null());

    // Inactive objects stay in the dump, flagged rather than dropped.
    const nlohmann::json& off = canvas["children"][1];
    EXPECT_EQ(off["activeSelf"], false);
    EXPECT_EQ(off["activeInHierarchy"], false);
    EXPECT_TRUE(off["children"].empty());
}

}  // namespace
