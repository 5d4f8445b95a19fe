/*
 * Keeps the scene tree and runs it: delivers component hooks, steps physics, resumes coroutine
 * tasks and takes away what was destroyed. Frame drives the rest, working from snapshots of the
 * active components so that hooks may change the tree during a walk. Destruction has two phases:
 * MarkDestroyed sets a flag and queues, and DestroyPending later runs the last hooks and frees the
 * memory. A task runs from StartTask to its first wait, the awaiter records that wait in the
 * shared TaskState, and ResumeTasks reads it to decide when to go on.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/engine/EventSystem.h"
#include "platform/engine/FocusSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/widgets/Canvas.h"

namespace engine {
namespace {
// What Current() returns. The constructor puts the new engine here and remembers the one before,
// the destructor puts that one back, and Frame sets it for its own duration.
Engine* currentEngine = nullptr;

// Visits a parent before its children. With activeOnly an inactive object cuts off its whole
// subtree, but the ancestors of the starting object are not looked at.
template <class F>
void ForEachInTree(GameObject* obj, bool activeOnly, F&& f) {
    if (activeOnly && !obj->activeSelf()) return;
    f(obj);
    // Index loop: hooks may add children while we walk.
    for (size_t i = 0; i < obj->childCount(); ++i) ForEachInTree(obj->GetChild(i), activeOnly, f);
}
}  // namespace

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    auto& state = h.promise().state;
    assert(state && "a wait is only possible inside a started task");
    // The awaiting coroutine need not be the task's root, so the place to resume is kept apart
    // from the root handle, whose done() tells whether the whole task has ended.
    state->resumePoint = h;
    state->wait = kind;
    // An absolute time: a wait of 2.5 s begun at 10.0 ends at 12.5.
    if (kind == WaitKind::Seconds) state->wakeTime = Time::timeAsDouble() + seconds;
    if (kind == WaitKind::Until) state->condition = std::move(condition);
}

Engine::Engine()
    : events_(std::make_unique<EventSystem>(*this)), focus_(std::make_unique<FocusSystem>(*this)) {
    previous_ = currentEngine;
    currentEngine = this;
}

Engine::~Engine() {
    Clear();
    if (currentEngine == this) currentEngine = previous_;
}

Engine* Engine::Current() {
    assert(currentEngine && "no engine is running");
    return currentEngine;
}

// The result is false when fn threw; ResumeTasks relies on it to cancel a task whose condition
// fails.
bool Engine::Guard(const char* what, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in ") + what + ": " + e.what());
    } catch (...) {
        Debug::LogError(std::string("Exception in ") + what);
    }
    return false;
}

GameObject* Engine::CreateRoot(const std::string& name) {
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw = obj.get();
    AdoptRoot(std::move(obj), roots_.size());
    return raw;
}

void Engine::AdoptRoot(std::unique_ptr<GameObject> obj, size_t index) {
    obj->parent_ = nullptr;
    obj->SetEngineRecursive(this);
    // An index past the end appends: with 3 roots, 7 becomes 3.
    index = std::min(index, roots_.size());
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), std::move(obj));
}

// Ownership passes to the caller, and the roots behind it move up one place. The object must be a
// root of this engine.
std::unique_ptr<GameObject> Engine::DetachRoot(GameObject* obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [obj](auto& p) { return p.get() == obj; });
    assert(it != roots_.end() && "not a root of this engine");
    auto self = std::move(*it);
    roots_.erase(it);
    return self;
}

size_t Engine::RootIndex(const GameObject* obj) const {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == obj) return i;
    return 0;
}

GameObject* Engine::FindObject(const std::string& name) const {
    for (auto& r : roots_) {
        if (r->name == name && !r->isDestroyed()) return r.get();
        if (GameObject* f = r->Find(name)) return f;
    }
    return nullptr;
}

// Disabled components are included, so callers test enabled_ or isActiveAndEnabled() themselves,
// at the moment of each call.
std::vector<Component*> Engine::ActiveComponents() const {
    std::vector<Component*> out;
    for (auto& r : roots_)
        ForEachInTree(r.get(), true, [&](GameObject* o) {
            for (auto& c : o->components_)
                if (!c->destroyed_) out.push_back(c.get());
        });
    return out;
}

// Awake comes once in a component's life, even for a disabled one. Both flags are set before their
// hooks, so a hook that leads back here does not run twice.
void Engine::ActivateComponent(Component* c) {
    if (!c->awoken_) {
        c->awoken_ = true;
        Guard("Awake", [c] { c->Awake(); });
    }
    // Tested after Awake, which may itself have disabled or destroyed the component or deactivated
    // its object.
    if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy()) {
        c->enabledCalled_ = true;
        Guard("OnEnable", [c] { c->OnEnable(); });
    }
}

void Engine::NotifyComponentAdded(Component* c) {
    if (c->gameObject_->activeInHierarchy()) ActivateComponent(c);
}

void Engine::NotifyActivated(GameObject* obj) {
    ForEachInTree(obj, true, [&](GameObject* o) {
        // By index and with a fresh size each time, since a hook may add components to this same
        // object. One already activated through NotifyComponentAdded passes through
        // ActivateComponent without a second call.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // A hook earlier in this walk may have deactivated the object again.
            if (!o->activeInHierarchy()) return;
            if (!c->destroyed_) ActivateComponent(c);
        }
    });
}

// Pairs each OnDisable with an earlier OnEnable. Clearing the flag makes a repeated call do
// nothing and lets a later activation deliver OnEnable again.
void Engine::CallDisable(Component* c) {
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        Guard("OnDisable", [c] { c->OnDisable(); });
    }
}

void Engine::NotifyDeactivated(GameObject* obj) {
    // Walk the objects that were active: activeSelf ones below obj (obj itself is now inactive).
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        for (auto& c : o->components_) {
            // This only flags the tasks, so a running task may deactivate its own object; its
            // frame is destroyed later.
            CancelTasksOf(c.get());
            CallDisable(c.get());
        }
        for (size_t i = 0; i < o->childCount(); ++i)
            if (o->GetChild(i)->activeSelf()) walk(o->GetChild(i));
    };
    walk(obj);
}

// Ids count up from 1 and are not reused after RemovePoller.
int Engine::AddPoller(std::function<void()> poll) {
    pollers_.emplace_back(nextPollerId_, std::move(poll));
    return nextPollerId_++;
}

void Engine::RemovePoller(int id) {
    std::erase_if(pollers_, [id](const auto& p) { return p.first == id; });
}

// Takes over the coroutine frame and runs the task at once up to its first wait. The promise needs
// its state before that, because await_suspend writes the wait there.
void Engine::StartTask(Component* owner, Task task, const std::shared_ptr<TaskState>& state) {
    state->owner = owner;
    auto root = task.Release();
    root.promise().state = state;
    tasks_.push_back({root, state});
    state->resumePoint = root;
    // A copy, since the task may start others and the growing vector would invalidate a reference.
    // Both copies share one TaskState.
    RunningTask copy = tasks_.back();
    ResumeOne(copy);
}

void Engine::ResumeOne(RunningTask& t) {
    // Cleared before resuming, so that afterwards the state holds only a wait made during this
    // run.
    t.state->wait = WaitKind::None;
    t.state->condition = nullptr;
    t.state->resumePoint.resume();
    if (t.root.done()) {
        t.state->done = true;
        // The exception was kept in the promise; it is rethrown here just to read its message for
        // the log.
        if (auto ex = t.root.promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("Exception in task: ") + e.what());
            } catch (...) {
                Debug::LogError("Exception in task");
            }
        }
    }
}

void Engine::CancelTasksOf(const Component* owner) {
    for (auto& t : tasks_)
        if (t.state->owner == owner) t.state->cancelled = true;
}

// Runs twice a frame: with false for next-frame, timed and conditional waits, with true for
// end-of-frame waits. The count is taken first, so tasks started during the pass are left for a
// later one.
void Engine::ResumeTasks(bool endOfFrame) {
    const size_t n = tasks_.size();
    for (size_t i = 0; i < n; ++i) {
        RunningTask t = tasks_[i];
        TaskState& s = *t.state;
        if (s.done || s.cancelled) continue;
        bool ready = false;
        if (endOfFrame) {
            ready = s.wait == WaitKind::EndOfFrame;
        } else {
            switch (s.wait) {
                case WaitKind::NextFrame:
                    ready = true;
                    break;
                case WaitKind::Seconds:
                    // The small tolerance absorbs rounding in the summed time: with a wake time of
                    // 2.0, a clock at 1.9999999995 counts as there.
                    ready = time_.time >= s.wakeTime - 1e-9;
                    break;
                case WaitKind::Until: {
                    bool ok = false;
                    // An empty condition is never ready, and one that throws cancels its task
                    // instead of failing again every frame.
                    if (!Guard("task condition", [&] { ok = s.condition && s.condition(); }))
                        s.cancelled = true;
                    ready = ok;
                    break;
                }
                default:
                    break;
            }
        }
        if (ready) ResumeOne(t);
    }
    // Drop ended tasks; their frames are suspended (or finished), so destroying is safe.
    std::erase_if(tasks_, [](RunningTask& t) {
        if (!t.state->done && !t.state->cancelled) return false;
        t.root.destroy();
        return true;
    });
}

// The same object may be queued more than once; DestroyPending sorts out duplicates.
void Engine::MarkDestroyed(GameObject* obj) {
    obj->destroyPending_ = true;
    pendingObjects_.push_back(obj);
}

void Engine::MarkDestroyed(Component* c) {
    if (c->destroyed_) return;
    // From here on ActiveComponents leaves the component out, though its memory stays until
    // DestroyPending.
    c->destroyed_ = true;
    pendingComponents_.push_back(c);
}

// The order matters: OnDisable first, then OnDestroy while the whole subtree is still in place,
// then the object leaves the tree, its tasks go, and the memory is freed last.
void Engine::DestroyNow(GameObject* obj, bool keepMemory) {
    if (obj->activeInHierarchy()) NotifyDeactivated(obj);
    // Inactive objects are visited too, but OnDestroy goes only to components that had their
    // Awake.
    ForEachInTree(obj, false, [&](GameObject* o) {
        o->destroyPending_ = true;
        for (auto& c : o->components_) {
            CancelTasksOf(c.get());
            c->destroyed_ = true;
            if (c->awoken_) Guard("OnDestroy", [&] { c->OnDestroy(); });
        }
    });
    auto self = obj->Detach();
    // Tasks of the destroyed components must not outlive them.
    std::erase_if(tasks_, [](RunningTask& t) {
        if (!t.state->cancelled) return false;
        t.root.destroy();
        return true;
    });
    if (keepMemory)
        static_cast<void>(self.release());
    else
        self.reset();
}

void Engine::DestroyPending() {
    // Hooks may mark more for destruction, so this repeats until both queues stay empty. Each
    // round moves the lists out first, and new marks land in the emptied queues.
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        auto comps = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (Component* c : comps) {
            GameObject* o = c->gameObject_;
            if (o->destroyPending_) continue;  // goes with its object below
            CancelTasksOf(c);
            CallDisable(c);
            if (c->awoken_) Guard("OnDestroy", [c] { c->OnDestroy(); });
            std::erase_if(o->components_, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(pendingObjects_);
        pendingObjects_.clear();
        // Only the topmost of the marked objects are removed; their children go with them.
        std::vector<GameObject*> tops;
        // If a parent and its child are both marked, the child finds the parent on its way up and
        // is skipped; an object marked twice enters tops once.
        for (GameObject* o : objs) {
            bool covered = false;
            for (GameObject* p = o->parent_; p; p = p->parent_)
                if (p->destroyPending_) covered = true;
            if (!covered && std::find(tops.begin(), tops.end(), o) == tops.end()) tops.push_back(o);
        }
        for (GameObject* o : tops) DestroyNow(o);
    }
}

void Engine::Clear(bool forExit) {
    DestroyPending();
    while (!roots_.empty()) DestroyNow(roots_.back().get(), /*keepMemory=*/forExit);
    DestroyPending();
    // What is left belongs to owners outside the removed roots; UnloadScene lets these tasks live
    // on.
    for (auto& t : tasks_) t.root.destroy();
    tasks_.clear();
}

void Engine::UnloadScene() {
    DestroyPending();
    while (!roots_.empty()) DestroyNow(roots_.back().get());
    DestroyPending();
}

void Engine::Pause() {
    if (paused_) return;
    paused_ = true;
    // started_ is not asked for, so a component may hear of a pause before its Start.
    for (Component* c : ActiveComponents())
        if (c->enabled_) Guard("OnApplicationPause", [c] { c->OnApplicationPause(true); });
}

void Engine::Resume() {
    if (!paused_) return;
    paused_ = false;
    for (Component* c : ActiveComponents())
        if (c->enabled_) Guard("OnApplicationPause", [c] { c->OnApplicationPause(false); });
}

void Engine::Frame(float dt) {
    // Remembered so that a frame run inside another engine's frame gives the place back at the
    // end.
    Engine* outer = currentEngine;
    currentEngine = this;

    time_.frameCount++;
    time_.deltaTime = dt;
    time_.time += dt;
    Canvas::UpdateAll(*this);

    // The conditions are checked again for each component, because an earlier Start may have
    // disabled or destroyed a later one. Components added by a Start are not in this snapshot and
    // start next frame.
    for (Component* c : ActiveComponents())
        if (c->enabled_ && !c->started_ && !c->destroyed_ && c->gameObject_->activeInHierarchy()) {
            c->started_ = true;
            Guard("Start", [c] { c->Start(); });
        }

    physicsAccumulator_ += dt;
    time_.inFixedStep = true;
    // With a step of 0.02 and 0.05 accumulated, two steps run and about 0.01 is carried to the
    // next frame. The tolerance keeps rounding from delaying a step that is due.
    while (physicsAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
        physicsAccumulator_ -= time_.fixedDeltaTime;
        for (Component* c : ActiveComponents())
            if (c->isActiveAndEnabled() && c->started_) Guard("FixedUpdate", [c] { c->FixedUpdate(); });
    }
    time_.inFixedStep = false;

    events_->Process(input_.BeginFrame());
    focus_->Process();
    input_.OfferBackKey();

    for (Component* c : ActiveComponents())
        if (c->isActiveAndEnabled() && c->started_) Guard("Update", [c] { c->Update(); });
    // A copy: a poller may add or remove pollers.
    for (auto pollers = pollers_; auto& p : pollers) Guard("service poller", p.second);
    ResumeTasks(false);
    for (Component* c : ActiveComponents())
        if (c->isActiveAndEnabled() && c->started_) Guard("LateUpdate", [c] { c->LateUpdate(); });

    if (renderer_) SceneRenderer::Render(*this, *renderer_);
    ResumeTasks(true);
    // Removal waits until here so that the component pointers in the snapshots above stay valid
    // through the loops.
    DestroyPending();
    scenes_.SwitchIfRequested(*this);

    currentEngine = outer ? outer : this;
}

}  // namespace engine
