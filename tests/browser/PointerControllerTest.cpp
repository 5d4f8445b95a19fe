/*
 * Drives a pointer object with hand-chosen frame lengths and compares its position and moving flag
 * with the worked-out fractions of each move.
 */
#include "browser/PointerController.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

using engine::Engine;
using engine::GameObject;

namespace {

class PointerControllerTest : public ::testing::Test {
  protected:
    PointerControllerTest() {
        GameObject* object = engine.CreateRoot("Pointer");
        object->transform().anchoredPosition = {20, 0};
        pointer = object->AddComponent<PointerController>();
        transform = &object->transform();
        // A frame of zero length lets the component start without any time passing.
        engine.Frame(0);
    }
    float x() const { return transform->anchoredPosition.x; }

    Engine engine;
    PointerController* pointer = nullptr;
    engine::RectTransform* transform = nullptr;
};

}  // namespace

TEST_F(PointerControllerTest, GlidesAtTwentyTwoSlotsPerSecond) {
    pointer->MoveTo(540, 2);
    // Two slots take 2/22 s, so this frame covers half of the 520 units: 20 + 260 = 280.
    engine.Frame(1.0f / 22);
    EXPECT_NEAR(x(), 280, 0.01f);
    EXPECT_TRUE(pointer->isMoving());
    engine.Frame(1.0f / 22);
    EXPECT_NEAR(x(), 540, 0.01f);
    // Spare frames absorb the rounding of 1/22, so the end position can be compared strictly.
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(x(), 540);
    EXPECT_FALSE(pointer->isMoving());
}

TEST_F(PointerControllerTest, AFrameLongerThanTheMoveLandsOnTheTargetAndEndsIt) {
    transform->anchoredPosition = {20, 30};
    pointer->MoveTo(1320, 5);
    engine.Frame(1);
    // Landing also brings y from 30 to 0.
    EXPECT_EQ(transform->anchoredPosition, (engine::Vector2{1320, 0}));
    EXPECT_FALSE(pointer->isMoving());
}

TEST_F(PointerControllerTest, ANewMoveStartsFromWhereThePointerIs) {
    pointer->MoveTo(540, 2);
    engine.Frame(1.0f / 22);
    ASSERT_NEAR(x(), 280, 0.01f);
    pointer->MoveTo(20, 1);
    // Half of a one-slot move from 280 to 20 gives 150.
    engine.Frame(1.0f / 44);
    EXPECT_NEAR(x(), 150, 0.01f);
    engine.Frame(1.0f / 22);
    EXPECT_FLOAT_EQ(x(), 20);
    EXPECT_FALSE(pointer->isMoving());
}
