/*
 * Checks that changing scenes cuts off the old one completely. Two scenes are registered as
 * builder functions; the first has a full-size button that counts presses and a task that counts
 * frames. The test presses the button, requests the switch, lets a frame carry it out, then
 * releases the pointer. Neither counter may move after that, and only the new root remains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/widgets/Canvas.h"
#include "platform/engine/widgets/Image.h"

using namespace engine;

namespace {

// The counters belong to the test, so they can still be read after the component is gone. Both
// pointers must be set before the first pointer event, because the handlers use them directly.
class Clicks : public ComponentOf<Clicks>, public IPointerDownHandler, public IPointerUpHandler {
  public:
    int* downs = nullptr;
    int* ups = nullptr;
    void OnPointerDown(PointerEventData&) override { ++*downs; }
    void OnPointerUp(PointerEventData&) override { ++*ups; }
};

// Needs its counter set before the first frame, since Start launches the task, which counts once
// at once and then every frame.
class Ticker : public ComponentOf<Ticker> {
  public:
    int* ticks = nullptr;

  protected:
    void Start() override { StartCoroutine(Count()); }

  private:
    Task Count() {
        for (;;) {
            ++*ticks;
            co_await NextFrame();
        }
    }
};

// A switch ends the old scene's tasks and forgets a press begun on it, so
// nothing of the old scene is reached afterwards; the new one starts next frame.
TEST(SceneSwitch, EndsTheOldScenesTasksAndPressesAndStartsTheNewOne) {
    Debug::SetEcho(false);
    Engine engine;
    int ticks = 0, downs = 0, ups = 0;
    engine.scenes().Register("Old", [&](Engine& e) {
        GameObject* root = e.CreateRoot("Old");
        root->AddComponent<Canvas>();
        GameObject* button = root->CreateChild("button");
        // Anchors at opposite corners with no extra size make the button fill the root, so the
        // press at (100, 100) lands on it.
        button->transform().anchorMin = {0, 0};
        button->transform().anchorMax = {1, 1};
        button->transform().sizeDelta = {0, 0};
        button->AddComponent<Image>();
        auto* c = button->AddComponent<Clicks>();
        c->downs = &downs;
        c->ups = &ups;
        root->AddComponent<Ticker>()->ticks = &ticks;
    });
    engine.scenes().Register("New", [](Engine& e) { e.CreateRoot("New")->AddComponent<Canvas>(); });
    // Builds the scene immediately, without waiting for a frame. The frame that follows runs Start
    // and so the first tick.
    ASSERT_TRUE(engine.scenes().LoadSceneNow(engine, "Old"));
    engine.Frame(0.02f);
    engine.input().QueuePointer({PointerEvent::Type::Down, {100, 100}});
    engine.Frame(0.02f);
    ASSERT_EQ(downs, 1);
    const int ticksBefore = ticks;
    ASSERT_GT(ticksBefore, 0);

    // Only asks for the switch; it stays pending until the next frame carries it out.
    EXPECT_TRUE(engine.scenes().LoadScene("New"));
    EXPECT_TRUE(engine.scenes().switchPending());
    engine.Frame(0.02f);
    EXPECT_FALSE(engine.scenes().switchPending());
    // Read after the switching frame rather than before it, because the old task may still run
    // once in that frame.
    const int ticksAtSwitch = ticks;
    // The press began on the old button, so the release must not be delivered to it.
    engine.input().QueuePointer({PointerEvent::Type::Up, {100, 100}});
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_EQ(ticks, ticksAtSwitch) << "the old scene's task ended with it";
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(engine.roots().size(), 1u);
    EXPECT_EQ(engine.roots()[0]->name, "New");
    Debug::SetEcho(true);
}

}  // namespace
