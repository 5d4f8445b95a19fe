#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Gradient.h"
#include "platform/plugins/ColorPickerGradient.h"
#include "platform/plugins/ColorPickerWidget.h"

using namespace engine;

// The widget's backdrop is its gradient element: colours written to it reach
// the drawn gradient only when applied, so a half-written set never shows.
TEST(ColorPickerGradient, WrittenColoursShowWhenApplied) {
    Debug::SetEcho(false);
    Engine engine;
    GameObject* canvas = engine.CreateRoot("Canvas");
    canvas->AddComponent<Canvas>();
    auto* picker = canvas->CreateChild("colorPicker")->AddComponent<ColorPickerWidget>();
    ColorPickerGradient* element = picker->gradientElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->gameObject()->name, "Background");
    EXPECT_EQ(element->graphic(), picker->gradient());
    ASSERT_EQ(element->vertexColors.size(), 4u);
    EXPECT_EQ(element->vertexColors, picker->gradient()->vertexColors);

    const std::vector<Color> before = picker->gradient()->vertexColors;
    element->vertexColors[1] = Color(1, 0, 0, 1);
    EXPECT_EQ(picker->gradient()->vertexColors, before);
    element->Apply();
    EXPECT_EQ(picker->gradient()->vertexColors[1], Color(1, 0, 0, 1));

    // On an object without a gradient there is nothing to apply to.
    auto* lone = canvas->CreateChild("lone")->AddComponent<ColorPickerGradient>();
    lone->vertexColors = {Color::black()};
    lone->Apply();
    EXPECT_TRUE(Debug::Contains("no gradient to apply the colours to"));
    Debug::SetEcho(true);
}
