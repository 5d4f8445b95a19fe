/*
 * Drives a ColorPickerWidget inside a running Engine with queued taps, drags, keys and text, then
 * checks what it reports, shows and stores. The fixture's listener gathers reported colours in
 * order, so a test can tell a colour that was merely shown from one that was picked. Input is only
 * queued until a frame is stepped, so checks come after engine.Frame. The last test needs no
 * engine: it covers the HSV and hex conversions by themselves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Gradient.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/Text.h"
#include "platform/plugins/ColorHsv.h"
#include "platform/plugins/ColorPickerWidget.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 60.0f;

// The default tolerance is about two and a half steps of an 8-bit channel (0.01 * 255 = 2.55),
// enough for a pick made at a pixel position.
void ExpectColorNear(Color actual, Color expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A picker panel over the lower half of a 1080 x 1920 screen, shown and ticking.
class ColorPickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Debug::SetEcho(false);
        GameObject* canvas = engine.CreateRoot("Canvas");
        canvas->AddComponent<Canvas>();
        panel = canvas->CreateChild("colorPicker");
        panel->transform().anchorMin = {0, 0};
        panel->transform().anchorMax = {1, 0.5f};
        // With no extra size the panel is exactly its anchor box, so PointIn's fractions land on
        // parts laid out in that lower half.
        panel->transform().sizeDelta = {0, 0};
        picker = panel->AddComponent<ColorPickerWidget>();
        // The listener is in place before the first frame, so a colour reported during start-up
        // would show in the tests that expect none.
        picker->onColorChanged.AddListener([this](Color c) { reported.push_back(c); });
        engine.Frame(kFrame);
    }
    void TearDown() override { Debug::SetEcho(true); }

    // The screen point at fractions of a named part's rectangle.
    Vector2 PointIn(const char* part, float fx, float fy) const {
        // World y grows upwards, so fy = 0 is the bottom edge. Fractions may leave 0..1 to aim
        // outside the part: with x = 100 and width 300, fx = -2 gives -500.
        const Rect r = panel->Find(part)->transform().WorldRect();
        return {r.x + r.width * fx, r.y + r.height * fy};
    }
    void Tap(Vector2 at) {
        // Press and release go into the same frame, so the picker has to handle a whole tap within
        // one step.
        engine.input().QueuePointer({PointerEvent::Type::Down, at});
        engine.input().QueuePointer({PointerEvent::Type::Up, at});
        engine.Frame(kFrame);
    }
    std::string HexLabel() const { return panel->Find("HexLabel")->GetComponent<Text>()->text; }

    Engine engine;
    GameObject* panel = nullptr;
    ColorPickerWidget* picker = nullptr;
    std::vector<Color> reported;
};

TEST_F(ColorPickerTest, ShowsTheGivenColourWithoutReportingIt) {
    picker->Hide();
    EXPECT_FALSE(picker->isShown());
    picker->Show(Color(1, 0.5f, 0, 0.8f));
    engine.Frame(kFrame);

    EXPECT_TRUE(picker->isShown());
    EXPECT_EQ(picker->color(), Color(1, 0.5f, 0, 0.8f));
    EXPECT_TRUE(reported.empty());
    // The half channel rounds up: 0.5 * 255 = 127.5 becomes 128, which is 80 in hex. The label
    // leaves out the alpha, and the preview below is opaque despite the 0.8.
    EXPECT_EQ(HexLabel(), "#FF8000");
    ExpectColorNear(panel->Find("Preview")->GetComponent<Image>()->color, Color(1, 0.5f, 0, 1));
    // The square shows the colour's hue at full saturation on its right edge.
    ExpectColorNear(panel->Find("SaturationValue")->GetComponent<Gradient>()->vertexColors.back(),
                    Color(1, 0.5f, 0, 1));
    ASSERT_NE(picker->gradient(), nullptr);
    EXPECT_EQ(picker->gradient()->gameObject()->name, "Background");
}

TEST_F(ColorPickerTest, TapsOnTheSquareAndStripPickTheColourUnderThePointer) {
    picker->Show(Color(0, 0, 1, 1));  // hue 2/3
    // Across is saturation and up is value. With s = v = 0.5 the strongest channel is 0.5 and the
    // weakest 0.5 * (1 - 0.5) = 0.25.
    Tap(PointIn("SaturationValue", 0.5f, 0.5f));
    ASSERT_EQ(reported.size(), 1u);
    // Half saturation, half value of blue.
    ExpectColorNear(reported[0], Color(0.25f, 0.25f, 0.5f, 1));
    EXPECT_NEAR(ColorHsv::FromColor(reported[0]).h, 2 / 3.0f, 0.01f);

    // 0.998 keeps the point just inside the square instead of on its border. The colour is then
    // about (0.002, 0.002, 0.998), hence the wider tolerance.
    Tap(PointIn("SaturationValue", 0.998f, 0.998f));  // the top-right corner is the pure hue
    ExpectColorNear(reported.back(), Color(0, 0, 1, 1), 0.02f);

    // The strip changes only the hue. Saturation and value stay near 1 from the corner tap, so the
    // result is a nearly pure green.
    Tap(PointIn("Hue", 0.5f, 1 / 3.0f));  // a third of the way up: green
    ExpectColorNear(reported.back(), Color(0, 1, 0, 1), 0.03f);
    ExpectColorNear(panel->Find("SaturationValue")->GetComponent<Gradient>()->vertexColors.back(),
                    Color(0, 1, 0, 1), 0.03f);

    // A drag past the square's edge holds the edge.
    engine.input().QueuePointer({PointerEvent::Type::Down, PointIn("SaturationValue", 0.5f, 0.5f)});
    // The press gets a frame of its own, so the drag has begun on the square before the pointer
    // leaves it.
    engine.Frame(kFrame);
    engine.input().QueuePointer({PointerEvent::Type::Move, PointIn("SaturationValue", -2, 0.5f)});
    engine.input().QueuePointer({PointerEvent::Type::Up, PointIn("SaturationValue", -2, 0.5f)});
    engine.Frame(kFrame);
    // The far-left position is clamped to saturation 0, while the value stays 0.5. Without
    // saturation the hue no longer matters, so the colour is a mid grey.
    EXPECT_NEAR(picker->hsv().s, 0, 1e-6);
    ExpectColorNear(reported.back(), Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(ColorPickerTest, PresetSwatchAndHexFieldPickTheirColoursKeepingAlpha) {
    picker->Show(Color(1, 1, 1, 0.5f));
    Tap(PointIn("Preset2", 0.5f, 0.5f));
    ASSERT_EQ(reported.size(), 1u);
    const Color preset = ColorPickerWidget::Presets()[2];
    EXPECT_EQ(reported[0], Color(preset.r, preset.g, preset.b, 0.5f));

    Tap(PointIn("Hex", 0.5f, 0.5f));
    EXPECT_EQ(HexLabel(), "#_");
    // Text and key are applied in the order they were queued: "3a7" less its last digit leaves
    // "3A". The underscore in the label marks a field still being typed in.
    engine.input().QueueText("3a7");
    engine.input().QueueKeyDown(KeyCode::Backspace);
    engine.Frame(kFrame);
    EXPECT_EQ(HexLabel(), "#3A_");
    EXPECT_EQ(reported.size(), 1u) << "nothing is picked while typing";
    // The two z's are dropped and 40c0 completes 3A40C0. The sixth digit picks the colour at once,
    // with no confirming key.
    engine.input().QueueText("zz40c0");  // letters that are not hex are ignored
    engine.Frame(kFrame);
    ASSERT_EQ(reported.size(), 2u);
    const Color typed = Color::FromBytes(0x3A, 0x40, 0xC0);
    EXPECT_EQ(reported[1], Color(typed.r, typed.g, typed.b, 0.5f));
    EXPECT_EQ(HexLabel(), "#3A40C0");
}

// The editor makes one undo step of each gesture: the picker says when one is over.
TEST_F(ColorPickerTest, EveryGestureEndsOncePickingManyColoursOrOne) {
    int ended = 0;
    // Holds how many colours had been reported at each end, which shows the order of the two
    // events and not just their number.
    std::vector<size_t> reportedAtEnd;
    picker->onPickEnded.AddListener([&] {
        ++ended;
        reportedAtEnd.push_back(reported.size());
    });
    picker->Show(Color(1, 0, 0, 1));
    engine.input().QueuePointer({PointerEvent::Type::Down, PointIn("SaturationValue", 0.1f, 0.5f)});
    engine.Frame(kFrame);
    // One move per frame, from 0.18 to 0.9 across, so that each position can produce a colour of
    // its own.
    for (int i = 1; i <= 10; ++i) {
        engine.input().QueuePointer(
            {PointerEvent::Type::Move, PointIn("SaturationValue", 0.1f + 0.08f * i, 0.5f)});
        engine.Frame(kFrame);
    }
    EXPECT_EQ(ended, 0) << "the drag goes on";
    engine.input().QueuePointer({PointerEvent::Type::Up, PointIn("SaturationValue", 0.9f, 0.5f)});
    engine.Frame(kFrame);
    // A lower bound is enough here: the exact number of reports per drag is left open.
    EXPECT_GT(reported.size(), 5u);
    ASSERT_EQ(ended, 1);
    EXPECT_EQ(reportedAtEnd[0], reported.size()) << "the end comes after the drag's last colour";

    Tap(PointIn("Hue", 0.5f, 0.3f));
    Tap(PointIn("Preset4", 0.5f, 0.5f));
    // The drag, the strip tap and the swatch tap each end once: 1 + 1 + 1.
    EXPECT_EQ(ended, 3);
}

TEST_F(ColorPickerTest, ACloneWorksOnItsOwnParts) {
    GameObject* copy = panel->Instantiate(panel->parent());
    auto* clone = copy->GetComponent<ColorPickerWidget>();
    std::vector<Color> cloneReported;
    clone->onColorChanged.AddListener([&](Color c) { cloneReported.push_back(c); });
    // The copy lies on the same spot as the original, so the original is switched off to leave the
    // taps to the clone.
    panel->SetActive(false);
    clone->Show(Color::white());
    engine.Frame(kFrame);

    const Rect r = copy->Find("Preset0")->transform().WorldRect();
    Tap(r.center());
    ASSERT_EQ(cloneReported.size(), 1u);
    EXPECT_EQ(clone->color(), ColorPickerWidget::Presets()[0]);
    // The fixture's listener sits on the original only. It would fire here if the clone still
    // reported through the original's event.
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(picker->color(), Color::white());
    EXPECT_EQ(clone->gradient()->gameObject()->parent(), copy);
}

TEST(ColorHsv, ConversionsAndHexText) {
    // Greys, black and a near-white are included because their hue is undefined or rests on a tiny
    // saturation, where a round trip is most easily lost.
    const std::vector<Color> colors = {Color(1, 0, 0),          Color(0.2f, 0.6f, 0.4f),
                                       Color(0.9f, 0.1f, 0.7f), Color(0.5f, 0.5f, 0.5f),
                                       Color(0, 0, 0),          Color(1, 1, 0.99f)};
    for (const Color& c : colors) {
        SCOPED_TRACE(ToHexColor(c));
        ExpectColorNear(ColorHsv::FromColor(c).ToColor(), c, 1e-5f);
    }
    EXPECT_NEAR(ColorHsv::FromColor(Color(0, 1, 1)).h, 0.5f, 1e-6);
    ExpectColorNear(ColorHsv{1, 1, 1}.ToColor(), Color(1, 0, 0));  // hue 1 is red again

    struct HexCase {
        const char* text;
        std::optional<Color> color;
    };
    // The # is optional and case is ignored. Three digits are each doubled, so F80 reads as FF 88
    // 00, or 255, 136, 0. Five digits or a letter past F give no colour.
    const std::vector<HexCase> hexes = {{"#FF8000", Color::FromBytes(255, 128, 0)},
                                        {"ff8000", Color::FromBytes(255, 128, 0)},
                                        {"#F80", Color::FromBytes(255, 136, 0)},
                                        {"#FF800", std::nullopt},
                                        {"#GG0000", std::nullopt},
                                        {"", std::nullopt}};
    for (const HexCase& h : hexes) EXPECT_EQ(ParseHexColor(h.text), h.color) << h.text;
    EXPECT_EQ(ToHexColor(Color(1, 0.5f, 0)), "#FF8000");
}

}  // namespace
