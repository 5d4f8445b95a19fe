#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/headless/HeadlessHost.h"

using namespace engine;

namespace {

// Screen pixel (origin top left) as bytes.
std::array<int, 3> Px(const Texture2D& t, int x, int y) {
    const uint8_t* p = t.RowTopDown(y) + x * 4;
    return {p[0], p[1], p[2]};
}

Image* AddImage(GameObject* parent, const char* name, Vector2 min, Vector2 max, Color c) {
    GameObject* o = parent->CreateChild(name);
    o->transform().anchorMin = min;
    o->transform().anchorMax = max;
    o->transform().sizeDelta = {0, 0};
    auto* img = o->AddComponent<Image>();
    img->color = c;
    return img;
}

TEST(HeadlessRender, DrawsTintedBlendedAndClippedImagesInTreeOrder) {
    Engine engine;
    HeadlessHost host(engine, 216, 384);  // a fifth of the reference size: canvas scale 0.2
    GameObject* root = engine.CreateRoot("Canvas");
    root->AddComponent<Canvas>();
    // Left half red, right half green; a half-transparent blue over the bottom half.
    AddImage(root, "red", {0, 0}, {0.5f, 1}, {1, 0, 0, 1});
    AddImage(root, "green", {0.5f, 0}, {1, 1}, {0, 1, 0, 1});
    AddImage(root, "blue", {0, 0}, {1, 0.5f}, {0, 0, 1, 0.5f});
    // A viewport over the top quarter; its white child is larger but must stay inside.
    GameObject* view = root->CreateChild("view");
    view->transform().anchorMin = {0, 0.75f};
    view->transform().anchorMax = {1, 1};
    view->transform().sizeDelta = {0, 0};
    view->AddComponent<RectMask>();
    AddImage(view, "white", {0, -1}, {0.25f, 1}, {1, 1, 1, 1});

    host.Step();
    EXPECT_FLOAT_EQ(root->transform().localScale.x, 0.2f);
    EXPECT_EQ(root->transform().rect().size(), (Vector2{1080, 1920}));
    TexturePtr shot = host.CaptureScreen();
    ASSERT_EQ(shot->width(), 216);
    ASSERT_EQ(shot->height(), 384);

    EXPECT_EQ(Px(*shot, 150, 150), (std::array<int, 3>{0, 255, 0}));  // green, top right
    EXPECT_EQ(Px(*shot, 80, 150), (std::array<int, 3>{255, 0, 0}));   // red, top left below the viewport
    auto blend = Px(*shot, 150, 300);                                 // green under half blue
    EXPECT_NEAR(blend[1], 128, 2);
    EXPECT_NEAR(blend[2], 128, 2);
    EXPECT_EQ(Px(*shot, 20, 20), (std::array<int, 3>{255, 255, 255}));  // white inside the viewport
    EXPECT_EQ(Px(*shot, 20, 150), (std::array<int, 3>{255, 0, 0}))      // clipped below the viewport
        << "the white child reaches below its viewport but is clipped there";

    // A resize is a new screen: the canvas follows (landscape: the shorter side is the height).
    host.Resize(384, 216);
    host.Step();
    EXPECT_FLOAT_EQ(root->transform().localScale.x, 216.0f / 1080);
    EXPECT_EQ(host.CaptureScreen()->width(), 384);
}

}  // namespace
