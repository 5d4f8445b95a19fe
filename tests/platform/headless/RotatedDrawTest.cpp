#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Material.h"
#include "platform/engine/widgets/Image.h"
#include "platform/headless/HeadlessHost.h"

using namespace engine;

namespace {

std::array<int, 3> Px(const Texture2D& t, int x, int y) {
    const uint8_t* p = t.RowTopDown(y) + x * 4;
    return {p[0], p[1], p[2]};
}

constexpr std::array<int, 3> kRed{255, 0, 0}, kBlue{0, 0, 255};

// An 80 x 40 picture, red on its left half and blue on its right, centred at
// (100, 100) of a 200 x 200 screen and turned by `degrees`.
class RotatedDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto texture = std::make_shared<Texture2D>(8, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                texture->SetPixel(x, y, x < 4 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1));
        texture->Apply();
        GameObject* o = engine.CreateRoot("picture");
        o->transform().sizeDelta = {80, 40};
        o->transform().anchoredPosition = {100, 100};
        image = o->AddComponent<Image>();
        image->sprite = Sprite::FromTexture(texture);
    }
    TexturePtr Shot(float degrees) {
        image->rectTransform().localRotation = degrees;
        host.Step();
        return host.CaptureScreen();
    }
    Engine engine;
    HeadlessHost host{engine, 200, 200};
    Image* image = nullptr;
};

// Counter-clockwise on the screen: a quarter turn puts the left half below.
TEST_F(RotatedDrawTest, TurnedPicturesAreDrawnTurnedAboutTheirPivot) {
    TexturePtr quarter = Shot(90);
    EXPECT_EQ(Px(*quarter, 100, 125), kRed);
    EXPECT_EQ(Px(*quarter, 100, 75), kBlue);
    EXPECT_NE(Px(*quarter, 130, 100), kRed);  // where the upright picture was
    EXPECT_NE(Px(*quarter, 130, 100), kBlue);

    TexturePtr thirty = Shot(30);
    EXPECT_EQ(Px(*thirty, 82, 110), kRed);   // 20 left of the pivot, turned
    EXPECT_EQ(Px(*thirty, 117, 90), kBlue);  // 20 right of it
    const std::array<int, 3> background = Px(*thirty, 5, 5);
    EXPECT_EQ(Px(*thirty, 142, 65), background) << "inside the bounds, outside the turned picture";

    // The picture's colour and its material's tint it on the turned path too.
    auto material = std::make_shared<Material>();
    material->color = Color(0.5f, 1, 1, 1);
    image->sharedMaterial = material;
    TexturePtr tinted = Shot(30);
    EXPECT_NEAR(Px(*tinted, 82, 110)[0], 128, 1);
    image->sharedMaterial = nullptr;
}

// A full turn samples the picture exactly as the upright drawing does.
TEST_F(RotatedDrawTest, AFullTurnLooksLikeNoTurn) {
    TexturePtr upright = Shot(0);
    TexturePtr turned = Shot(360);
    ASSERT_EQ(upright->byteSize(), turned->byteSize());
    EXPECT_TRUE(std::equal(upright->data(), upright->data() + upright->byteSize(), turned->data()));
}

// A flat turned rectangle, as the rating panel's badges are.
TEST_F(RotatedDrawTest, FlatRectanglesTurnToo) {
    image->sprite = nullptr;
    image->color = Color(0, 1, 0, 1);
    TexturePtr shot = Shot(45);
    EXPECT_EQ(Px(*shot, 100, 100), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(Px(*shot, 100 + 20, 100 - 20), (std::array<int, 3>{0, 255, 0}));  // along the long side
    EXPECT_NE(Px(*shot, 100 + 30, 100 + 30),
              (std::array<int, 3>{0, 255, 0}));  // across it, beyond the half-height
}

}  // namespace
