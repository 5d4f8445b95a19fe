/*
 * Worker threads share one deque under one mutex: TrySubmit appends and wakes a worker, Work runs
 * jobs outside the lock, and Stop joins once the deque is empty.
 */
#include "app/RenderQueue.h"

#include <algorithm>
#include <utility>

RenderQueue::RenderQueue(size_t threads, size_t capacity) : capacity_(capacity) {
    for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i) threads_.emplace_back([this] { Work(); });
}

RenderQueue::~RenderQueue() {
    Stop();
}

bool RenderQueue::TrySubmit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        // Running jobs don't count here: 2 threads and capacity 3 can hold 5 jobs.
        if (stopping_ || jobs_.size() >= capacity_) return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void RenderQueue::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

size_t RenderQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

size_t RenderQueue::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void RenderQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left to run
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Raised under the same lock as the pop, so no taken job is missing from both counts.
        ++running_;
        // Lets others submit and take jobs meanwhile; an exception escaping the job would end the
        // process.
        lock.unlock();
        job();
        lock.lock();
        --running_;
    }
}
