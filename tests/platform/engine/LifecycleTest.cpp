/*
 * Drives an Engine frame by frame and checks when component hooks run, how objects are activated,
 * cloned and destroyed, and how coroutine tasks wait, fail and end. Recorder components append
 * "name.hook" to one shared list, which the tests compare with the expected order and clear
 * between steps. Tasks write to a log owned by the test instead. Time moves only through the
 * seconds passed to Frame, so frame lengths are chosen to hit or miss physics steps and waits.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace engine;

namespace {

// Shared by all Recorders in the file, so entries from different objects keep their relative
// order. SetUp empties it for each test.
std::vector<std::string> calls;

// Records every hook it receives, tagged with its object's name.
class Recorder : public ComponentOf<Recorder> {
  public:
    // Set by a test to make Update fail. The hook is logged before the throw, so a failing call
    // still appears in the list.
    bool throwInUpdate = false;

  protected:
    void Log(const char* hook) { calls.push_back(name() + "." + hook); }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override {
        Log("Update");
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnApplicationPause(bool p) override { Log(p ? "Pause" : "Resume"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

// Gives each test a fresh engine, an empty call list and an empty log, with echo off while the
// test runs.
class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        Debug::SetEcho(false);
        Debug::ClearLines();
    }
    void TearDown() override { Debug::SetEcho(true); }
    Engine engine;
};

// Awake and OnEnable run inside AddComponent, while Start waits for the first frame and comes
// before any update of that component.
TEST_F(LifecycleTest, HooksComeInTheDocumentedOrder) {
    GameObject* a = engine.CreateRoot("a");
    a->AddComponent<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    calls.clear();

    engine.Frame(0.02f);  // exactly one physics step
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    calls.clear();

    engine.Frame(0.005f);  // not enough game time for a physics step
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
    calls.clear();
    // The 0.005 left from the frame before counts: 0.005 + 0.05 = 0.055, which holds two steps of
    // 0.02 and leaves 0.015 over.
    engine.Frame(0.05f);  // 0.055 accumulated: two steps
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.FixedUpdate"), 2);
    calls.clear();

    engine.Pause();
    engine.Resume();
    // Destroy only marks the object. The hooks and the removal from the roots come at the end of
    // the next frame, so the list below still holds just the pause pair.
    Destroy(a);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Pause", "a.Resume"}));  // destroy waits for the frame end
    engine.Frame(0.001f);
    EXPECT_EQ(calls.back(), "a.OnDestroy");
    // The object is disabled before it is destroyed, so OnDisable must be the last entry but one.
    EXPECT_EQ(calls[calls.size() - 2], "a.OnDisable");
    EXPECT_TRUE(engine.roots().empty());
}

// A window that is minimised and loses the focus goes to the background once, and comes
// back once however many of its signals say so.
TEST_F(LifecycleTest, PauseAndResumeComeOncePerTrip) {
    engine.CreateRoot("a")->AddComponent<Recorder>();
    calls.clear();
    engine.Resume();  // not paused: nothing to come back from
    engine.Pause();
    engine.Pause();
    EXPECT_TRUE(engine.isPaused());
    engine.Resume();
    engine.Resume();
    EXPECT_FALSE(engine.isPaused());
    engine.Pause();
    engine.Resume();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Pause", "a.Resume"}));
}

// Awake is tied to being active in the hierarchy, not to being added: the child is active itself,
// but its inactive parent holds back every hook.
TEST_F(LifecycleTest, InactiveObjectsWaitForTheirFirstActivation) {
    GameObject* parent = engine.CreateRoot("p");
    parent->SetActive(false);
    GameObject* child = parent->CreateChild("c");
    child->AddComponent<Recorder>();
    engine.Frame(0.02f);
    EXPECT_TRUE(calls.empty()) << "no hooks for a component whose parent is inactive";
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    engine.Frame(0.001f);
    // The list was not cleared after activation, so index 2 is the first hook of this frame, after
    // Awake and OnEnable.
    EXPECT_EQ(calls[2], "c.Start");

    calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
    parent->SetActive(true);
    engine.Frame(0.001f);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.Start"), 0) << "Start runs once";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.Awake"), 0) << "Awake runs once";
}

// Objects are visited depth first, parent before child and roots in order of creation. Update
// finishes for the whole tree before the first LateUpdate.
TEST_F(LifecycleTest, TreeOrderAndDestroyTakesChildren) {
    GameObject* a = engine.CreateRoot("a");
    GameObject* b = a->CreateChild("b");
    a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    engine.CreateRoot("z")->AddComponent<Recorder>();
    // This first frame uses up the Start calls, so that the next one shows only the regular hooks.
    engine.Frame(0.001f);
    calls.clear();
    engine.Frame(0.001f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "b.Update", "z.Update", "a.LateUpdate",
                                               "b.LateUpdate", "z.LateUpdate"}));
    Destroy(a);
    engine.Frame(0.001f);
    // Only "z" is left. The child was never destroyed by name, so its OnDestroy shows that the
    // parent took it along.
    EXPECT_EQ(engine.roots().size(), 1u);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "b.OnDestroy"), calls.end());
}

// A throwing hook costs only the rest of that one call: later objects still get their Update, and
// the failing object still gets its LateUpdate.
TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheLoopGoesOn) {
    GameObject* a = engine.CreateRoot("a");
    a->AddComponent<Recorder>()->throwInUpdate = true;
    engine.CreateRoot("b")->AddComponent<Recorder>();
    engine.Frame(0.001f);
    EXPECT_TRUE(Debug::Contains("Exception in Update: boom"));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "b.Update"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "a.LateUpdate"), calls.end());
}

// A component with a pointer to a peer, remapped when cloned.
class Linked : public ComponentOf<Linked> {
  public:
    GameObject* peer = nullptr;
    int value = 0;
    // The cloned component starts with the template's pointer. Remap swaps it for the matching
    // object in the clone; without this the clone would keep pointing into the template.
    void OnCloned(const CloneMap& map) override { peer = map.Remap(peer); }
};

// Plain fields are copied, pointers inside the tree are redirected, and components are new
// instances whose Awake comes only when the clone is activated.
TEST_F(LifecycleTest, TemplatesCloneDeeplyWithFreshComponents) {
    GameObject* tmpl = engine.CreateRoot("template");
    tmpl->SetActive(false);
    GameObject* inner = tmpl->CreateChild("inner");
    auto* link = tmpl->AddComponent<Linked>();
    link->peer = inner;
    link->value = 7;
    tmpl->transform().sizeDelta = {33, 44};
    inner->AddComponent<Recorder>();

    GameObject* holder = engine.CreateRoot("holder");
    GameObject* clone = tmpl->Instantiate(holder);
    EXPECT_TRUE(calls.empty()) << "a clone of an inactive template is inactive too";
    clone->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"inner.Awake", "inner.OnEnable"}));

    auto* cl = clone->GetComponent<Linked>();
    ASSERT_NE(cl, nullptr);
    EXPECT_NE(cl, link);
    EXPECT_EQ(cl->value, 7);
    EXPECT_EQ(cl->peer, clone->GetChild(0)) << "references inside the template point into the clone";
    EXPECT_EQ(clone->transform().sizeDelta, (Vector2{33, 44}));
    // Searching from the holder must find the clone's Recorder, which shows that the clone really
    // hangs below it.
    EXPECT_EQ(holder->GetComponentInChildren<Recorder>(), clone->GetChild(0)->GetComponent<Recorder>());
}

// ---- stepped tasks ----

class Owner : public ComponentOf<Owner> {};

// The log is held by reference across the waits, so the caller's vector must outlive the task. The
// number of seconds is copied into the coroutine.
Task WaitSeconds(std::vector<std::string>& log, double s) {
    log.push_back("begin");
    co_await Seconds(s);
    log.push_back("after seconds");
    co_await NextFrame();
    log.push_back("after next frame");
    co_await EndOfFrame();
    log.push_back("end of frame");
}

// Throws only after a wait, so the exception arises while a frame resumes the task and must still
// travel to the awaiting one.
Task Inner(std::vector<std::string>& log) {
    co_await NextFrame();
    log.push_back("inner");
    throw std::runtime_error("inner failed");
}

// Catches the inner failure like one from an ordinary call, goes on for another frame, then fails
// itself with nobody awaiting it.
Task Outer(std::vector<std::string>& log) {
    try {
        co_await Inner(log);
    } catch (const std::exception& e) {
        log.push_back(std::string("caught ") + e.what());
    }
    co_await NextFrame();
    throw std::logic_error("outer failed");
}

TEST_F(LifecycleTest, TasksWaitInGameTime) {
    auto* owner = engine.CreateRoot("o")->AddComponent<Owner>();
    std::vector<std::string> log;
    TaskHandle h = owner->StartCoroutine(WaitSeconds(log, 0.5));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
    // 29 frames of 1/60 s make about 0.483 s, short of the 0.5 s wait. The thirtieth completes it.
    for (int i = 0; i < 29; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(log.size(), 1u) << "29 frames are less than half a second";
    engine.Frame(1.0f / 60);
    EXPECT_EQ(log.back(), "after seconds");
    // One frame carries the task through both remaining waits, since the end-of-frame wait is met
    // in the frame in which it began.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(log.back(), "end of frame") << "next frame, then the end of that same frame";
    EXPECT_TRUE(h.isDone());
    EXPECT_EQ(engine.runningTaskCount(), 0u);
}

TEST_F(LifecycleTest, NestedTaskExceptionsPropagateAndAreLogged) {
    auto* owner = engine.CreateRoot("o")->AddComponent<Owner>();
    std::vector<std::string> log;
    TaskHandle h = owner->StartCoroutine(Outer(log));
    // The first frame resumes Inner, whose exception Outer catches. The second resumes Outer,
    // whose own exception ends the task and goes to the log.
    engine.Frame(0.01f);
    engine.Frame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "caught inner failed"}));
    EXPECT_TRUE(h.isDone());
    EXPECT_TRUE(Debug::Contains("Exception in task: outer failed"));
}

// Never finishes by itself, so only the owner's deactivation or destruction can stop the count.
Task Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}

TEST_F(LifecycleTest, TasksEndWithTheirOwner) {
    GameObject* o = engine.CreateRoot("o");
    auto* owner = o->AddComponent<Owner>();
    int ticks = 0;
    TaskHandle h = owner->StartCoroutine(Forever(ticks));
    engine.Frame(0.01f);
    // One tick comes from StartCoroutine, which runs up to the first wait, and one from the frame.
    EXPECT_EQ(ticks, 2);
    o->SetActive(false);
    engine.Frame(0.01f);
    EXPECT_EQ(ticks, 2) << "deactivating the object ends its tasks";
    EXPECT_TRUE(h.isDone());

    // Reactivating does not revive the ended task, so a new one is started to test destruction as
    // well.
    o->SetActive(true);
    int invoked = 0;
    owner->Invoke([&] { ++invoked; }, 0.1f);
    TaskHandle h2 = owner->StartCoroutine(Forever(ticks));
    Destroy(o);
    engine.Frame(0.01f);  // removal happens at the end of this frame
    // 0.2 s is well past the 0.1 s delay, so the call would have fired here had its owner lived.
    // The owner pointer must not be used any more.
    engine.Frame(0.2f);
    EXPECT_EQ(invoked, 0) << "a destroyed owner's delayed call never fires";
    EXPECT_TRUE(h2.isDone());
    EXPECT_EQ(engine.runningTaskCount(), 0u);
}

TEST_F(LifecycleTest, UntilAndWaitFor) {
    auto* owner = engine.CreateRoot("o")->AddComponent<Owner>();
    bool flag = false;
    std::vector<std::string> log;
    // Flag and log come in as parameters because a coroutine keeps those in its own frame, while
    // captures would stay in the lambda object.
    auto waiter = [](bool& f, std::vector<std::string>& l) -> Task {
        co_await Until([&f] { return f; });
        l.push_back("flag");
    };
    TaskHandle first = owner->StartCoroutine(waiter(flag, log));
    auto follower = [](TaskHandle other, std::vector<std::string>& l) -> Task {
        co_await WaitFor(other);
        l.push_back("followed");
    };
    owner->StartCoroutine(follower(first, log));
    engine.Frame(0.01f);
    EXPECT_TRUE(log.empty());
    flag = true;
    // Two frames leave time for the first task to notice the flag and for the follower to see that
    // it has finished.
    engine.Frame(0.01f);
    engine.Frame(0.01f);
    EXPECT_EQ(log, (std::vector<std::string>{"flag", "followed"}));
}

}  // namespace
