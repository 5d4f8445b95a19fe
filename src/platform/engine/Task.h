#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;

// What a suspended task waits for before the scheduler resumes it.
enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Until };

// The scheduler's record of one running task (a chain of nested coroutines).
struct TaskState {
    std::coroutine_handle<> resumePoint;  // the innermost suspended coroutine
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;              // game time, for Seconds
    std::function<bool()> condition;  // for Until
    Component* owner = nullptr;
    bool done = false;
    bool cancelled = false;
};

// A stepped task: a C++20 coroutine run on the main thread in steps. A task
// object owns its coroutine frame. Start it with Component::StartCoroutine, or
// co_await it from another task to run it as a nested step.
class [[nodiscard]] Task {
  public:
    struct promise_type {
        std::shared_ptr<TaskState> state;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.state) p.state->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Task() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    std::coroutine_handle<promise_type> handle() const { return handle_; }
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

    // Awaiting a task runs it as a nested step of the awaiting task; its
    // exception, if any, comes out of the co_await.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        handle_.promise().state = parent.promise().state;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
    }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

// A handle to a started task; stays valid after the task ends.
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
    bool isDone() const { return !state_ || state_->done || state_->cancelled; }
    bool isRunning() const { return !isDone(); }
    void Stop() {
        if (state_) state_->cancelled = true;
    }

  private:
    std::shared_ptr<TaskState> state_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame, after every component's Update.
inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame};
}
// Resumes at the end of this frame, after rendering (screen pixels are readable then).
inline detail::WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame};
}
// Resumes after the given seconds of game time.
inline detail::WaitAwaiter Seconds(double seconds) {
    return {WaitKind::Seconds, seconds};
}
// Resumes in the first frame in which the condition holds (checked once per frame).
inline detail::WaitAwaiter Until(std::function<bool()> condition) {
    return {WaitKind::Until, 0, std::move(condition)};
}
// Resumes once another started task has ended.
inline detail::WaitAwaiter WaitFor(TaskHandle other) {
    return Until([other] { return other.isDone(); });
}

}  // namespace engine
