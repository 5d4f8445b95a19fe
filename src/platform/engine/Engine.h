#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"

namespace engine {

class Renderer;
class TextRasterizer;
class EventSystem;
class FocusSystem;

// Owns the scene and runs frames. Each Frame(dt) does, in this order:
//   1. time advances by dt (frameCount, time, deltaTime);
//   2. Start() of every active, enabled component that has not started yet;
//   3. physics steps: FixedUpdate() for every whole 0.02 s of accumulated game
//      time (zero or more per frame);
//   4. input: queued pointer events are routed to their targets, the focus
//      keys move or press the keyboard focus (FocusSystem), and the back key
//      is offered to the back-key handlers (InputState::AddBackKeyHandler);
//   5. Update();
//   6. the services' pollers hand over what finished in the background (finished
//      downloads), then tasks waiting for the next frame, for seconds or for a
//      condition resume;
//   7. LateUpdate();
//   8. render (when a renderer is attached);
//   9. tasks waiting for the end of the frame resume;
//  10. objects and components destroyed during the frame are removed
//      (OnDisable if still enabled, then OnDestroy, children first... in tree order);
//  11. a scene switch asked for during the frame happens (see SceneManager).
// Awake() and OnEnable() come when a component is added to an active object or
// its object first becomes active; OnDisable() when it or its object stops
// being active; OnApplicationPause(true) when the app goes to the background
// (Pause()) and OnApplicationPause(false) when it comes back (Resume()); a second
// Pause() before a Resume() (a window that is minimised and loses focus) and a
// Resume() while not paused deliver nothing. Components run
// in tree order (depth first), and in the order they were added on one object.
// An exception thrown by a hook, a handler or a task is logged and ends only
// that call.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose frame is running (the last one created, in practice).
    static Engine* Current();

    GameObject* CreateRoot(const std::string& name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    GameObject* FindObject(const std::string& name) const;

    void Frame(float dt);
    void Pause();
    void Resume();
    bool isPaused() const { return paused_; }
    // Removes every root object, delivering OnDisable/OnDestroy as for Destroy().
    // `forExit`, for a process about to end: every hook runs (what saves on
    // destruction saves), but the objects' memory is left to the system,
    // which takes it back at once when the process goes. Nothing of the
    // scene may be used afterwards.
    void Clear(bool forExit = false);
    // The same for a scene switch: every root object goes, the running tasks
    // of other owners stay.
    void UnloadScene();

    TimeState& time() { return time_; }
    InputState& input() { return input_; }
    RandomSource& random() { return random_; }
    ApplicationInfo& application() { return application_; }
    EventSystem& events() { return *events_; }
    FocusSystem& focus() { return *focus_; }
    const FocusSystem& focus() const { return *focus_; }
    SceneManager& scenes() { return scenes_; }

    // Screen size in pixels and density; a change is seen by the canvases at once.
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 420;
    // The smallest side of a touch target on this screen, in pixels: 36, and
    // 40 dp where the screen's shorter side is 480 dp or more.
    float MinTouchPixels() const {
        const float pixelsPerDp = dpi > 0 ? dpi / 160.0f : 1.0f;
        const float shortSide = static_cast<float>(screenWidth < screenHeight ? screenWidth : screenHeight);
        const float dp40 = 40 * pixelsPerDp;
        return shortSide / pixelsPerDp >= 480 && dp40 > 36 ? dp40 : 36.0f;
    }

    void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    void SetTextRasterizer(TextRasterizer* t) { text_ = t; }
    TextRasterizer* textRasterizer() const { return text_; }

    // A service's hand-over to the main thread, run once per frame at step 6
    // before the tasks resume, so a task waiting for what it delivers resumes
    // in the same frame. Returns an id for RemovePoller.
    int AddPoller(std::function<void()> poll);
    void RemovePoller(int id);

    // Called by the scene code; not for components.
    void StartTask(Component* owner, Task task, const std::shared_ptr<TaskState>& state);
    void CancelTasksOf(const Component* owner);
    void NotifyActivated(GameObject* obj);
    void NotifyDeactivated(GameObject* obj);
    void NotifyComponentAdded(Component* c);
    void MarkDestroyed(GameObject* obj);
    void MarkDestroyed(Component* c);
    void AdoptRoot(std::unique_ptr<GameObject> obj, size_t index);
    std::unique_ptr<GameObject> DetachRoot(GameObject* obj);
    size_t RootIndex(const GameObject* obj) const;
    size_t runningTaskCount() const { return tasks_.size(); }

    // Every component of active objects, in tree order (a fresh snapshot).
    std::vector<Component*> ActiveComponents() const;

    // Calls fn, logging an exception instead of letting it out.
    static bool Guard(const char* what, const std::function<void()>& fn);

  private:
    struct RunningTask {
        std::coroutine_handle<Task::promise_type> root;
        std::shared_ptr<TaskState> state;
    };
    void ResumeTasks(bool endOfFrame);
    void ResumeOne(RunningTask& t);
    void DestroyPending();
    // `keepMemory`: the object's hooks run and it leaves the scene, but it is not freed.
    void DestroyNow(GameObject* obj, bool keepMemory = false);
    void CallDisable(Component* c);
    void ActivateComponent(Component* c);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<RunningTask> tasks_;
    std::vector<std::pair<int, std::function<void()>>> pollers_;
    int nextPollerId_ = 1;
    std::vector<GameObject*> pendingObjects_;
    std::vector<Component*> pendingComponents_;
    TimeState time_;
    InputState input_;
    RandomSource random_;
    ApplicationInfo application_;
    SceneManager scenes_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<FocusSystem> focus_;
    Renderer* renderer_ = nullptr;
    TextRasterizer* text_ = nullptr;
    double physicsAccumulator_ = 0;
    bool paused_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
