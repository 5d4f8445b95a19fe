// The keyboard focus of the engine: reading order, the layer on top, groups
// and their arrows, pressing, and what is no control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/FocusSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/script/ScriptTestScene.h"
#include "platform/engine/widgets/Button.h"
#include "platform/engine/widgets/FocusGroup.h"
#include "platform/engine/widgets/Image.h"
#include "platform/engine/widgets/RectMask.h"
#include "platform/engine/widgets/ScrollRect.h"

using namespace engine;
using scripttest::Box;

namespace {

class FocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Debug::SetEcho(false);
        engine.screenWidth = 1000;
        engine.screenHeight = 1000;
        canvas = scripttest::PixelCanvas(engine);
        engine.Frame(0.02f);
    }
    void TearDown() override { Debug::SetEcho(true); }

    // A button drawing a plain fill; presses are counted by name.
    Button* Control(GameObject* parent, const std::string& name, Rect r) {
        GameObject* o = Box(parent, name, r);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([this, name] { pressed.push_back(name); });
        return b;
    }
    void Key(KeyCode key, int modifiers = KeyModifier::None) {
        engine.input().QueueKeyDown(key, modifiers);
        engine.Frame(0.02f);
    }
    std::string Focused() const {
        const GameObject* o = engine.focus().ringed();
        return o ? o->name : "";
    }
    std::vector<std::string> TabWalk(int steps, int modifiers = KeyModifier::None) {
        std::vector<std::string> seen;
        for (int i = 0; i < steps; ++i) {
            Key(KeyCode::Tab, modifiers);
            seen.push_back(Focused());
        }
        return seen;
    }

    Engine engine;
    GameObject* canvas = nullptr;
    std::vector<std::string> pressed;
};

// Lines from the top, each from its start: left to right, or right to left
// for the languages that write so; controls of one line need not be the same
// height. Shift+Tab walks back, and both wrap around.
TEST_F(FocusTest, TabFollowsTheReadingOrder) {
    Control(canvas, "b", {400, 880, 100, 100});
    Control(canvas, "a", {100, 900, 100, 60});
    Control(canvas, "c", {700, 890, 100, 80});
    Control(canvas, "d", {100, 500, 100, 100});
    Control(canvas, "e", {700, 480, 100, 100});
    const std::vector<std::string> ltr = {"a", "b", "c", "d", "e", "a"};
    EXPECT_EQ(TabWalk(6), ltr);
    EXPECT_EQ(TabWalk(2, KeyModifier::Shift), (std::vector<std::string>{"e", "d"}));
    engine.focus().Focus(nullptr);
    engine.focus().rightToLeft = true;
    EXPECT_EQ(TabWalk(5), (std::vector<std::string>{"c", "b", "a", "e", "d"}));
}

// What takes no tap, draws nothing (a clear layer to catch taps outside) or
// is disabled is no control; Enter and Space press the focused one once.
TEST_F(FocusTest, OnlyEnabledVisibleControlsAreFocusedAndPressed) {
    Control(canvas, "one", {100, 800, 100, 100});
    Control(canvas, "disabled", {300, 800, 100, 100})->interactable = false;
    Box(canvas, "plain", {500, 800, 100, 100})->AddComponent<Image>();
    Button* clear = Control(canvas, "clear", {700, 800, 100, 100});
    clear->gameObject()->GetComponent<Image>()->color = Color::clear();
    Control(canvas, "two", {100, 500, 100, 100});
    Control(canvas, "offscreen", {1200, 500, 100, 100});
    EXPECT_EQ(TabWalk(3), (std::vector<std::string>{"one", "two", "one"}));
    Key(KeyCode::Return);
    Key(KeyCode::Space);
    EXPECT_EQ(pressed, (std::vector<std::string>{"one", "one"}));
    // A text field being edited keeps Enter for itself.
    int owner = 0;
    engine.input().SetTextEntry(&owner);
    Key(KeyCode::Return);
    EXPECT_EQ(pressed.size(), 2u);
    engine.input().EndTextEntry(&owner);
    // A tap hides the ring; the focus stays where it was for the next key.
    engine.input().QueuePointer({PointerEvent::Type::Down, {50, 50}});
    engine.input().QueuePointer({PointerEvent::Type::Up, {50, 50}});
    engine.Frame(0.02f);
    EXPECT_EQ(Focused(), "");
    EXPECT_EQ(TabWalk(1), (std::vector<std::string>{"two"}));
}

// A layer over the whole screen that takes taps keeps the focus among what is
// drawn after it; it takes the focus to its first control when it comes and
// gives it back where it was when it goes.
TEST_F(FocusTest, ALayerOnTopKeepsTheFocusAndGivesItBack) {
    Control(canvas, "first", {100, 800, 100, 100});
    Control(canvas, "opener", {400, 800, 100, 100});
    GameObject* dialog = Box(canvas, "dialog", {0, 0, 1000, 1000});
    dialog->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    Control(dialog, "yes", {300, 400, 150, 100});
    Control(dialog, "no", {550, 400, 150, 100});
    dialog->SetActive(false);
    TabWalk(2);
    ASSERT_EQ(Focused(), "opener");

    dialog->SetActive(true);
    engine.Frame(0.02f);
    EXPECT_EQ(Focused(), "yes");
    EXPECT_EQ(TabWalk(3), (std::vector<std::string>{"no", "yes", "no"}));
    Key(KeyCode::Up);
    EXPECT_EQ(Focused(), "no") << "the arrows leave the dialog";

    dialog->SetActive(false);
    engine.Frame(0.02f);
    EXPECT_EQ(Focused(), "opener");
}

// A scroll view's controls are one stop of the Tab order; the arrows move to
// the nearest control that way, scrolling one out of view into it, and Tab
// comes back to the control last focused there.
TEST_F(FocusTest, ArrowsMoveInsideAGroupAndScrollItsControlsIntoView) {
    Control(canvas, "before", {100, 900, 100, 60});
    GameObject* view = Box(canvas, "view", {0, 300, 1000, 400});
    view->AddComponent<RectMask>();
    GameObject* content = Box(view, "content", {0, -800, 1000, 1200});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = &content->transform();
    scroll->viewport = &view->transform();
    scroll->movementType = ScrollRect::MovementType::Clamped;
    // Three rows of three cells; the last row below the view.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            Control(content, "cell" + std::to_string(row * 3 + col),
                    {50.0f + col * 300, 1000.0f - row * 350, 200, 150});
    GameObject* swatches = Box(canvas, "swatches", {0, 100, 1000, 120});
    swatches->AddComponent<FocusGroup>();
    for (int i = 0; i < 3; ++i)
        Control(swatches, "swatch" + std::to_string(i), {100.0f + i * 300, 0, 100, 100});
    engine.Frame(0.02f);

    EXPECT_EQ(TabWalk(3), (std::vector<std::string>{"before", "cell0", "swatch0"}));
    Key(KeyCode::Right);
    EXPECT_EQ(Focused(), "swatch1");
    EXPECT_EQ(TabWalk(2), (std::vector<std::string>{"before", "cell0"}));
    Key(KeyCode::Right);
    Key(KeyCode::Down);
    EXPECT_EQ(Focused(), "cell4");
    Key(KeyCode::Down);
    EXPECT_EQ(Focused(), "cell7");
    const Rect cell = engine.FindObject("cell7")->transform().WorldRect();
    const Rect shown = view->transform().WorldRect();
    EXPECT_GE(cell.yMin(), shown.yMin() - 0.5f) << "not scrolled into view";
    Key(KeyCode::Down);
    EXPECT_EQ(Focused(), "cell7") << "nothing below the last row";
    // Each group takes the focus back to the control last focused in it.
    EXPECT_EQ(TabWalk(3), (std::vector<std::string>{"swatch1", "before", "cell7"}));
}

}  // namespace

namespace {

// A slider the arrows move sideways; up and down leave it.
class Slider : public ComponentOf<Slider>, public IKeyboardAdjustHandler {
  public:
    float value = 0;
    bool OnKeyboardAdjust(Vector2 direction) override {
        if (direction.x == 0) return false;
        value += direction.x;
        return true;
    }
};

// What the arrows adjust takes the focus like a control; the arrows it takes
// change it, the others move the focus on, and Enter presses nothing.
TEST_F(FocusTest, ArrowsAdjustWhatTakesThem) {
    GameObject* track = Box(canvas, "slider", {100, 800, 600, 60});
    track->AddComponent<Image>();
    auto* slider = track->AddComponent<Slider>();
    Control(canvas, "below", {100, 500, 100, 100});
    EXPECT_EQ(TabWalk(1), (std::vector<std::string>{"slider"}));
    Key(KeyCode::Right);
    Key(KeyCode::Right);
    Key(KeyCode::Left);
    EXPECT_EQ(slider->value, 1);
    EXPECT_EQ(Focused(), "slider");
    Key(KeyCode::Return);
    EXPECT_TRUE(pressed.empty());
    Key(KeyCode::Down);
    EXPECT_EQ(Focused(), "below");
}

}  // namespace
