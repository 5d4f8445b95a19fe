#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed number of threads that take jobs in the order they came, with a
// bound on how many may wait: past it a job is refused at once, so a burst
// gets a quick "try later" instead of an ever longer wait.
class RenderQueue {
  public:
    RenderQueue(size_t threads, size_t capacity);
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // False when the queue is full or stopped; the job then never runs.
    bool TrySubmit(std::function<void()> job);
    // Runs what is queued and running to its end, then ends the threads.
    void Stop();

    size_t waiting() const;
    size_t running() const;
    size_t capacity() const { return capacity_; }

  private:
    void Work();

    const size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
