/*
 * Connects a component to its object and engine: it delivers the enable hooks when the flag is
 * switched and passes tasks to the engine that runs them. Hooks depend on the object being active
 * and the component awoken; otherwise only the flag is stored and Engine::ActivateComponent reads
 * it later.
 */
#include "platform/engine/Component.h"

#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

Component::~Component() = default;

RectTransform& Component::rectTransform() const {
    assert(gameObject_ && "a component is used before it is attached");
    return gameObject_->transform();
}

const std::string& Component::name() const {
    return gameObject_->name;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Switching a component off does not cancel its tasks; deactivating its object does.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    // enabledCalled_ changes before the hook runs, so a hook that calls SetEnabled again cannot
    // receive the same call twice.
    if (enabled && !enabledCalled_) {
        enabledCalled_ = true;
        Engine::Guard("OnEnable", [this] { OnEnable(); });
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        Engine::Guard("OnDisable", [this] { OnDisable(); });
    }
}

TaskHandle Component::StartCoroutine(Task task) {
    auto state = std::make_shared<TaskState>();
    Engine* e = gameObject_ ? gameObject_->engine() : nullptr;
    if (!e || !gameObject_->activeInHierarchy() || destroyed_) {
        Debug::LogWarning("A task could not be started because its object is not active: " +
                          (gameObject_ ? gameObject_->name : std::string("(detached)")));
        // The caller still gets a usable handle, whose state reads as cancelled.
        state->cancelled = true;
        return TaskHandle(state);
    }
    e->StartTask(this, std::move(task), state);
    return TaskHandle(state);
}

void Component::StopAllCoroutines() {
    if (gameObject_ && gameObject_->engine()) gameObject_->engine()->CancelTasksOf(this);
}

namespace {
// Both parameters are taken by value because the coroutine's frame must own them across the wait.
Task InvokeTask(std::function<void()> fn, float seconds) {
    co_await Seconds(seconds);
    fn();
}
}  // namespace

TaskHandle Component::Invoke(std::function<void()> fn, float seconds) {
    return StartCoroutine(InvokeTask(std::move(fn), seconds));
}

}  // namespace engine
